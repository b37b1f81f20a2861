/*
 * Sends commands to Redis through hiredis and turns the replies into RedisValue trees that own
 * their bytes. command is a pipeline of one; pipeline takes the calling thread's connection from
 * context(), queues the commands and then reads one reply for each. A broken connection is dropped
 * and the batch sent once more, while an error reply is thrown as StorageError without a retry.
 * The mutex guards the table of connections; each context is used only by the thread it was opened
 * for.
 */
#include "redislink.h"

#include "metrics/hooks.h"
#include "storage/database.h"

#include <QLoggingCategory>

#include <hiredis/hiredis.h>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcRedis, "velunor.redis")

using namespace Qt::StringLiterals;

struct RedisLink::Connection {
    redisContext *context = nullptr;
    ~Connection()
    {
        if (context)
            redisFree(context);
    }
};

namespace {

// Copies a reply recursively, so the caller can free hiredis's tree at once. An error reply
// throws, and one nested in an array makes the whole array throw.
RedisValue copy(const redisReply *reply)
{
    RedisValue value;
    switch (reply->type) {
    case REDIS_REPLY_NIL:
        break;
    case REDIS_REPLY_INTEGER:
        value.nil = false;
        value.integer = reply->integer;
        break;
    case REDIS_REPLY_ARRAY:
        value.nil = false;
        for (size_t i = 0; i < reply->elements; ++i)
            value.items.append(copy(reply->element[i]));
        break;
    case REDIS_REPLY_ERROR:
        throw StorageError("redis: " + std::string(reply->str, reply->len));
    default:
        value.nil = false;
        value.text = QByteArray(reply->str, qsizetype(reply->len));
        // Redis sends stored numbers back as strings, so the text is parsed here too and callers
        // can read `integer` directly: "42" gives 42, and text that is no number gives 0.
        value.integer = value.text.toLongLong();
    }
    return value;
}

// Passes each argument with its length, so values may hold spaces or zero bytes. hiredis formats
// the command into its output buffer here; nothing is sent before the first redisGetReply.
void append(redisContext *c, const QList<QByteArray> &args)
{
    std::vector<const char *> argv;
    std::vector<size_t> lengths;
    for (const QByteArray &a : args) {
        argv.push_back(a.constData());
        lengths.push_back(size_t(a.size()));
    }
    redisAppendCommandArgv(c, int(argv.size()), argv.data(), lengths.data());
}

} // namespace

RedisEndpoint RedisEndpoint::parse(const QString &address, QByteArray user, QByteArray password)
{
    // The last colon separates the port, so a host that contains colons itself still parses:
    // "::1:6379" gives host "::1" and port 6379.
    const qsizetype colon = address.lastIndexOf(u':');
    return { address.left(colon).toLatin1(), address.mid(colon + 1).toInt(), std::move(user),
        std::move(password) };
}

redisContext *RedisEndpoint::connect(const timeval &timeout, QByteArray *error) const
{
    redisContext *c = redisConnectWithTimeout(host.constData(), port, timeout);
    // hiredis returns null when it cannot allocate a context, and otherwise a context with `err`
    // set when the connection failed; the second kind still has to be freed.
    if (!c || c->err) {
        *error = "cannot reach redis at " + host + ':' + QByteArray::number(port);
        if (c)
            redisFree(c);
        return nullptr;
    }
    // The connect timeout does not cover later traffic; this one bounds the reads and writes, AUTH
    // included.
    redisSetTimeout(c, timeout);
    if (password.isEmpty())
        return c;
    // Each %b consumes a pointer and a size_t, hence the casts: a variadic call would not convert
    // another integer type.
    auto *reply = static_cast<redisReply *>(user.isEmpty()
            ? redisCommand(c, "AUTH %b", password.constData(), size_t(password.size()))
            : redisCommand(c, "AUTH %b %b", user.constData(), size_t(user.size()),
                password.constData(), size_t(password.size())));
    // No reply at all means the connection failed during AUTH, so it counts as a refusal too.
    const bool refused = !reply || reply->type == REDIS_REPLY_ERROR;
    if (refused)
        *error = "redis refused the credentials of " + (user.isEmpty() ? "default"_ba : user)
            + (reply ? ": " + QByteArray(reply->str, qsizetype(reply->len)) : QByteArray());
    if (reply)
        freeReplyObject(reply);
    if (!refused)
        return c;
    redisFree(c);
    return nullptr;
}

RedisLink::RedisLink(RedisEndpoint endpoint)
    : m_endpoint(std::move(endpoint))
{
}

RedisLink::~RedisLink() = default;

// Returns this thread's live context, connecting when there is none or the last one carries an
// error. The lock covers only the table, so a thread that waits up to two seconds for a connection
// does not hold up the others. The Connection lives on the heap, so `conn` stays valid when
// another thread's insertion rehashes the table.
redisContext *RedisLink::context()
{
    Connection *conn = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        auto &slot = m_connections[QThread::currentThreadId()];
        if (!slot)
            slot = std::make_shared<Connection>();
        conn = slot.get();
    }
    if (!conn->context || conn->context->err) {
        if (conn->context)
            redisFree(conn->context);
        QByteArray error;
        conn->context = m_endpoint.connect(timeval { 2, 0 }, &error);
        if (!conn->context) {
            qCWarning(lcRedis, "%s", error.constData());
            throw StorageError(error.toStdString());
        }
    }
    return conn->context;
}

// Keeps the thread's slot but clears its context, which makes the next context() call reconnect.
// Clearing the pointer also keeps the destructor from freeing it twice.
void RedisLink::drop()
{
    QMutexLocker lock(&m_mutex);
    if (const auto conn = m_connections.value(QThread::currentThreadId())) {
        if (conn->context)
            redisFree(conn->context);
        conn->context = nullptr;
    }
}

bool RedisLink::check(QString *error)
{
    try {
        if (command({ "PING" }).text != "PONG") {
            *error = QStringLiteral("redis did not answer PING");
            return false;
        }
        return true;
    } catch (const StorageError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
}

RedisValue RedisLink::command(const QList<QByteArray> &args)
{
    return pipeline({ args }).first();
}

// Answers come back in the order of `commands`, one each. After a break the whole batch is sent
// again, including commands the server may already have run, so callers should pass commands that
// bear repeating.
QList<RedisValue> RedisLink::pipeline(const QList<QList<QByteArray>> &commands)
{
    for (int attempt = 0;; ++attempt) {
        Metrics::RoundTrip trip(Metrics::redis);
        redisContext *c = context();
        for (const auto &args : commands)
            append(c, args);
        QList<RedisValue> values;
        std::optional<StorageError> failed; // read every answer before throwing
        bool broken = false;
        for (qsizetype i = 0; i < commands.size(); ++i) {
            void *raw = nullptr;
            // The first call flushes the queued commands and the following ones read on. Every
            // reply has to be taken off the connection, or the next pipeline on this thread would
            // receive a leftover as its own answer.
            if (redisGetReply(c, &raw) != REDIS_OK || !raw) {
                broken = true;
                break;
            }
            auto *reply = static_cast<redisReply *>(raw);
            try {
                values.append(copy(reply));
            } catch (const StorageError &e) {
                // The exception is held back so that the reply is freed and the rest are read;
                // with several errors, the last one is thrown.
                failed = e;
                values.append(RedisValue {});
            }
            freeReplyObject(reply);
        }
        if (failed || broken)
            trip.fail();
        if (failed)
            throw *failed;
        if (!broken)
            return values;
        // The connection broke (a restarted Redis): its pending answers are lost with it.
        drop();
        // The second break in a row gives up, so a batch is sent at most twice.
        if (attempt > 0)
            throw StorageError("redis connection lost");
    }
}
