/*
 * Runs one loop on a thread of its own: connect, subscribe, pass messages to the handlers, and
 * after a drop pause and connect again. The handlers are called on that thread, and `lost` is
 * called only after a `joined`, so a failed attempt to connect tells the owner nothing.
 */
#include "rediswatch.h"

#include <cerrno>
#include <chrono>
#include <hiredis/hiredis.h>
#include <memory>
#include <poll.h>

namespace {

constexpr int WakeMs = 100; // how soon the thread sees that it must stop

bool isPush(const redisReply *reply, const char *kind)
{
    return reply->type == REDIS_REPLY_ARRAY && reply->elements == 3
        && reply->element[0]->type == REDIS_REPLY_STRING
        && qstrcmp(reply->element[0]->str, kind) == 0;
}

} // namespace

RedisWatch::RedisWatch(RedisEndpoint endpoint, QByteArray channel, Handlers handlers)
    : m_endpoint(std::move(endpoint))
    , m_channel(std::move(channel))
    , m_handlers(std::move(handlers))
{
    m_thread = std::thread([this] { run(); });
}

RedisWatch::~RedisWatch()
{
    m_stop = true;
    // A subscribed watch calls `lost` on its way out, so what the handlers use must still exist
    // here. A handler must not destroy the watch: the thread would be joining itself.
    m_thread.join();
}

void RedisWatch::run()
{
    using namespace std::chrono;
    while (!m_stop) {
        listen();
        if (m_subscribed) {
            m_subscribed = false;
            m_handlers.lost();
        }
        for (int waited = 0; waited < RetryMs && !m_stop; waited += WakeMs)
            std::this_thread::sleep_for(milliseconds(WakeMs));
    }
}

bool RedisWatch::subscribe(redisContext *c)
{
    // Only sends the request; listen() reads the confirmation and calls `joined` then. %b takes a
    // pointer and a size_t, hence the cast.
    redisAppendCommand(c, "SUBSCRIBE %b", m_channel.constData(), size_t(m_channel.size()));
    int done = 0;
    while (!done) {
        if (redisBufferWrite(c, &done) != REDIS_OK)
            return false;
    }
    return true;
}

// One connection's life: returns when it drops or the watch stops.
void RedisWatch::listen()
{
    const timeval timeout { 1, 0 };
    QByteArray error; // a refusal shows at the link's own connection, which logs it
    const std::unique_ptr<redisContext, void (*)(redisContext *)> c(
        m_endpoint.connect(timeout, &error), redisFree);
    if (!c || c->err || !subscribe(c.get()))
        return;
    pollfd readable { c->fd, POLLIN, 0 };
    while (!m_stop) {
        const int ready = ::poll(&readable, 1, WakeMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0)
            continue;
        if (redisBufferRead(c.get()) != REDIS_OK)
            return;
        void *raw = nullptr;
        // One read may bring several replies or part of one: the loop takes the complete ones, and
        // the reader keeps the rest for the next read.
        while (redisGetReplyFromReader(c.get(), &raw) == REDIS_OK && raw) {
            const std::unique_ptr<redisReply, void (*)(void *)> reply(
                static_cast<redisReply *>(raw), freeReplyObject);
            if (isPush(reply.get(), "message")) {
                const redisReply *body = reply->element[2];
                m_handlers.message(QByteArray(body->str, qsizetype(body->len)));
            } else if (isPush(reply.get(), "subscribe") && !m_subscribed) {
                m_subscribed = true;
                m_handlers.joined();
            }
        }
        // A malformed reply ends the loop above with the error set; run() then connects again.
        if (c->err)
            return;
    }
}
