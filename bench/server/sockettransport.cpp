#include "sockettransport.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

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

SocketTransport::SocketTransport(quint16 port, OperationStats &stats, const QElapsedTimer &clock)
    : m_port(port)
    , m_stats(stats)
    , m_clock(clock)
{
}

SocketTransport::~SocketTransport()
{
    // A socket that goes says it disconnects: nobody is left to hear it.
    if (m_socket)
        m_socket->disconnect();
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
    if (request.writes)
        bytes += "Idempotency-Key: "
            + (request.idempotencyKey.isEmpty() ? newKey() : request.idempotencyKey) + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    auto *reply = new SocketReply;
    m_queue.push_back({ reply, request.operation.path, bytes, m_clock.nsecsElapsed() / 1000 });
    pump();
    return reply;
}

void SocketTransport::connectSocket()
{
    m_socket = std::make_unique<QTcpSocket>();
    m_inbox.clear();
    m_connected = false;
    QTcpSocket *socket = m_socket.get();
    QObject::connect(socket, &QTcpSocket::connected, socket, [this] {
        m_connected = true;
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        pump();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { readable(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { dropped(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this] { dropped(); });
    socket->connectToHost(QHostAddress::LocalHost, m_port);
}

void SocketTransport::pump()
{
    // Requests dropped by their owners before their turn never go out.
    while (!m_onWire && !m_queue.empty() && !live(m_queue.front().reply))
        m_queue.pop_front();
    if (m_onWire || m_queue.empty())
        return;
    if (!m_socket)
        return connectSocket();
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_onWire = true;
    ++m_queue.front().tries;
    m_socket->write(m_queue.front().bytes);
}

void SocketTransport::dropped()
{
    if (!m_socket)
        return;
    m_socket->disconnect();
    m_socket.release()->deleteLater();
    const bool lost = std::exchange(m_onWire, false);
    // The request on its way goes again once; a second loss is a failure.
    if (lost && !m_queue.empty() && m_queue.front().tries >= 2)
        return finish(0, {});
    if (lost && !m_queue.empty())
        ++m_stats.retried;
    // A connection refused at once (no descriptor left, nobody listening) would otherwise be
    // tried again from within its own error, without end: wait a little first.
    if (!m_connected)
        return QTimer::singleShot(ReconnectMs, &m_timers, [this] { pump(); });
    pump();
}

void SocketTransport::readable()
{
    m_inbox += m_socket->readAll();
    for (;;) {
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
        const int status = head.mid(9, 3).toInt();
        const QByteArray body = m_inbox.mid(end + 4, length);
        m_inbox.remove(0, end + 4 + length);
        const bool closing = head.contains("connection: close");
        m_onWire = false;
        const bool retry = (status == 502 || status == 503 || status == 504) && !m_queue.empty()
            && m_queue.front().tries < 2;
        if (retry)
            ++m_stats.retried;
        else
            finish(status, body);
        if (retry && !closing)
            pump();
        if (closing)
            return dropped();
    }
}

void SocketTransport::finish(int status, const QByteArray &body)
{
    if (m_queue.empty())
        return;
    Pending done = std::move(m_queue.front());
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
    if (m_queue.empty()
        || m_clock.nsecsElapsed() / 1000 - m_queue.front().sentUs < deadlineMs * 1000)
        return;
    // The connection is stuck: whatever it carried is lost with it.
    if (m_socket) {
        m_socket->disconnect();
        m_socket.release()->deleteLater();
    }
    m_onWire = false;
    Pending late = std::move(m_queue.front());
    m_queue.pop_front();
    ++m_stats.statuses[late.path][-1];
    if (live(late.reply))
        Q_EMIT late.reply->failed({ Failure::Deadline });
    pump();
}
