/*
 * Sends form requests one at a time over a non-blocking loopback connection and records their
 * latencies and statuses. send() queues a request and pump() connects or writes the front one;
 * socket events then lead through readable() and answers() to finish(), which tells the owner and
 * pumps the next. A request lost with its connection, or answered 502, 503 or 504, goes out a
 * second time at most. sweep() has to be called from outside to give up on overdue requests.
 * m_connection numbers the connections, so that code can tell when a call it made has replaced the
 * one it was serving.
 */
#include "sockettransport.h"

#include "epollset.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Aborting only sets a flag: a request already on the wire stays there, and live() keeps its
// answer from being delivered.
class SocketReply final : public Reply {
public:
    void abort() override { m_aborted = true; }
    bool aborted() const { return m_aborted; }

private:
    bool m_aborted = false;
};

bool live(const QPointer<Reply> &reply)
{
    return reply && !static_cast<SocketReply *>(reply.data())->aborted();
}

QByteArray newKey()
{
    quint32 bits[4];
    QRandomGenerator::global()->fillRange(bits);
    return QByteArray(reinterpret_cast<const char *>(bits), sizeof bits).toHex();
}

constexpr int ReconnectMs = 100;

} // namespace

void OperationStats::merge(const OperationStats &other)
{
    for (auto it = other.latencyUs.begin(); it != other.latencyUs.end(); ++it)
        latencyUs[it.key()] += it.value();
    for (auto it = other.statuses.begin(); it != other.statuses.end(); ++it)
        for (auto s = it->begin(); s != it->end(); ++s)
            statuses[it.key()][s.key()] += s.value();
    retried += other.retried;
}

SocketTransport::SocketTransport(
    quint16 port, EpollSet &sockets, OperationStats &stats, const QElapsedTimer &clock)
    : m_port(port)
    , m_sockets(sockets)
    , m_stats(stats)
    , m_clock(clock)
{
}

SocketTransport::~SocketTransport()
{
    closeSocket();
}

Reply *SocketTransport::send(const Request &request)
{
    QByteArrayList pairs;
    for (const auto &[key, value] : request.params)
        pairs << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    const QByteArray body = pairs.join('&');
    QByteArray bytes = "POST /api/" + request.operation.path.toUtf8()
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    if (!m_token.isEmpty())
        bytes += "Authorization: Bearer " + m_token + "\r\n";
    // Every request carries a key, as the client's do: the load balancer sends again only a
    // request with one when its server died with it in hand.
    bytes += "Idempotency-Key: "
        + (request.idempotencyKey.isEmpty() ? newKey() : request.idempotencyKey) + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    auto *reply = new SocketReply;
    // The time is taken on queueing, so a latency includes the wait for the connection and any
    // second try. The bytes are stored whole, so a retry repeats the same idempotency key.
    m_queue.push_back({ reply, request.operation.path, bytes, m_clock.nsecsElapsed() / 1000 });
    pump();
    return reply;
}

void SocketTransport::connectSocket()
{
    m_inbox.clear();
    m_connected = false;
    // A new number tells callers further up the stack that the connection they were handling is
    // gone.
    ++m_connection;
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // No descriptor left: tried again later, as a refused connection is.
    if (m_fd < 0)
        return void(QTimer::singleShot(ReconnectMs, &m_timers, [this] { pump(); }));
    const int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Watched before connecting: EPOLLOUT reports the end of the non-blocking connect.
    m_sockets.watch(m_fd, EPOLLIN | EPOLLOUT, [this](quint32 events) { onEvents(events); });
    if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0
        && errno != EINPROGRESS)
        dropped();
}

void SocketTransport::closeSocket()
{
    if (m_fd < 0)
        return;
    // Forgotten before closing, since the system may give the same number to the next socket.
    m_sockets.forget(m_fd);
    ::close(m_fd);
    m_fd = -1;
    // The rest of a half-sent request must not open the next connection; a retry starts again from
    // the bytes in the queue.
    m_outbox.clear();
    m_wantWrite = false;
}

void SocketTransport::onEvents(quint32 events)
{
    if (!m_connected) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0 || (events & (EPOLLERR | EPOLLHUP)))
            return dropped();
        m_connected = true;
        // A connected socket is nearly always writable, so EPOLLOUT is watched again only when
        // flush() cannot send everything.
        m_sockets.change(m_fd, EPOLLIN);
        return pump();
    }
    const quint64 connection = m_connection;
    if (events & EPOLLOUT)
        flush();
    // flush() may have dropped the connection, and these events do not belong to its successor.
    if (m_connection == connection && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
        readable();
}

void SocketTransport::pump()
{
    // Requests dropped by their owners before their turn never go out.
    while (!m_onWire && !m_queue.empty() && !live(m_queue.front().reply))
        m_queue.pop_front();
    if (m_onWire || m_queue.empty())
        return;
    if (m_fd < 0)
        return connectSocket();
    if (!m_connected)
        return;
    // The request stays at the front of the queue until it is finished or given up, and m_onWire
    // keeps a second one from joining it.
    m_onWire = true;
    ++m_queue.front().tries;
    m_outbox = m_queue.front().bytes;
    flush();
}

void SocketTransport::flush()
{
    while (!m_outbox.isEmpty()) {
        const ssize_t sent = ::send(m_fd, m_outbox.constData(), m_outbox.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN)
            return dropped();
        // The kernel's buffer is full: what is left in m_outbox goes out on the next EPOLLOUT.
        if (sent < 0) {
            if (!std::exchange(m_wantWrite, true))
                m_sockets.change(m_fd, EPOLLIN | EPOLLOUT);
            return;
        }
        m_outbox.remove(0, sent);
    }
    if (std::exchange(m_wantWrite, false))
        m_sockets.change(m_fd, EPOLLIN);
}

void SocketTransport::dropped()
{
    if (m_fd < 0)
        return;
    closeSocket();
    // A connection closed between requests costs no try. One lost with a request does: at the
    // first loss tries is 1 and the request goes again, at the second it is 2 and the request
    // fails with status 0.
    const bool lost = std::exchange(m_onWire, false);
    // The request on its way goes again once; a second loss is a failure.
    if (lost && !m_queue.empty() && m_queue.front().tries >= 2)
        return finish(0, {});
    if (lost && !m_queue.empty())
        ++m_stats.retried;
    // A connection refused at once (nobody listening) would otherwise be tried again from
    // within its own error, without end: wait a little first.
    if (!m_connected)
        return void(QTimer::singleShot(ReconnectMs, &m_timers, [this] { pump(); }));
    pump();
}

void SocketTransport::readable()
{
    const quint64 connection = m_connection;
    bool ended = false;
    for (;;) {
        char chunk[16384];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0) { // closed by the peer, or broken
            ended = true;
            break;
        }
        m_inbox.append(chunk, got);
        // A short read has emptied the socket for now, which saves the call that would return
        // EAGAIN.
        if (size_t(got) < sizeof chunk)
            break;
    }
    answers(connection);
    // What came before the end is answered first; an answer may already have replaced it.
    if (ended && m_connection == connection)
        dropped();
}

void SocketTransport::answers(quint64 connection)
{
    // finish() runs the owner's slots and pumps, either of which may replace the connection and
    // clear m_inbox.
    while (m_connection == connection) {
        const qsizetype end = m_inbox.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = m_inbox.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = at < 0
            ? 0
            : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (m_inbox.size() < end + 4 + length)
            return;
        // In "http/1.1 200" the status starts at position 9.
        const int status = head.mid(9, 3).toInt();
        const QByteArray body = m_inbox.mid(end + 4, length);
        m_inbox.remove(0, end + 4 + length);
        const bool closing = head.contains("connection: close");
        m_onWire = false;
        // A gateway's error on the first try leaves the request at the front of the queue, to be
        // sent again.
        const bool retry = (status == 502 || status == 503 || status == 504) && !m_queue.empty()
            && m_queue.front().tries < 2;
        if (retry)
            ++m_stats.retried;
        else
            finish(status, body);
        if (closing)
            return dropped();
        if (retry)
            pump();
    }
}

void SocketTransport::finish(int status, const QByteArray &body)
{
    if (m_queue.empty())
        return;
    Pending done = std::move(m_queue.front());
    // Taken out before the signals, since a slot may call send() and put a new request on the
    // queue.
    m_queue.pop_front();
    if (status == 200)
        m_stats.latencyUs[done.path].append(qint32(m_clock.nsecsElapsed() / 1000 - done.sentUs));
    else
        ++m_stats.statuses[done.path][status];
    if (live(done.reply)) {
        if (status == 200)
            Q_EMIT done.reply->finished(body);
        else
            Q_EMIT done.reply->failed(
                status ? Failure::refused(status) : Failure { Failure::Unreachable });
    }
    pump();
}

void SocketTransport::sweep(qint64 deadlineMs)
{
    // Only the front is checked: it was queued first, so none behind it is older. Each call gives
    // up at most one request.
    if (m_queue.empty()
        || m_clock.nsecsElapsed() / 1000 - m_queue.front().sentUs < deadlineMs * 1000)
        return;
    // The connection is stuck: whatever it carried is lost with it.
    closeSocket();
    // Without a new connection, the late answer would be taken for the next request's.
    m_onWire = false;
    Pending late = std::move(m_queue.front());
    m_queue.pop_front();
    // -1 stands for a missed deadline, beside the 0 that dropped() passes for a lost connection.
    ++m_stats.statuses[late.path][-1];
    if (live(late.reply))
        Q_EMIT late.reply->failed({ Failure::Deadline });
    pump();
}
