/*
 * Simulates polling clients from one timer and measures how long the server takes to answer. A
 * wheel of 100 buckets serves the members whose turn has come: serveStep() calls tick(), which
 * stamps a request and queues it on the member's line, and pump() writes the next one once the
 * line is connected and idle. onReadable() cuts the answers out of the inbox and pumps again.
 * After an error connectLine() gives the line a new socket. Lines and members are shared by these
 * steps without locks, as everything runs on one event loop.
 */
#include "poller.h"

#include <QHostAddress>
#include <QSslSocket>

namespace {

constexpr qint64 WheelStepMs = 10;

} // namespace

Poller::Poller(quint16 port, QList<QByteArray> tokens, qint64 durationMs, int perLine,
    std::optional<QSslConfiguration> tls)
    : m_port(port)
    , m_tls(std::move(tls))
    , m_durationMs(durationMs)
{
    // With perLine 2, five tokens make lines of 2, 2 and 1 members. perLine has to be at least 1,
    // since it divides.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (i % perLine == 0)
            m_lines.append(new Line);
        auto *m = new Member;
        m->token = tokens[i];
        m->line = m_lines.last();
        m_members.append(m);
    }
}

Poller::~Poller()
{
    qDeleteAll(m_members);
    qDeleteAll(m_lines);
}

void Poller::connectLine(Line &line)
{
    line.socket = m_tls ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    line.inbox.clear();
    line.current.reset();
    QTcpSocket *socket = line.socket.get();
    // The lambdas keep references to the line, valid across reconnects because m_lines holds
    // pointers to Lines that live as long as the poller.
    connect(socket, &QTcpSocket::readyRead, this, [this, &line] { onReadable(line); });
    connect(socket, &QTcpSocket::connected, this, [this, &line] {
        line.socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        pump(line);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, &line] {
        if (m_done || !line.socket)
            return;
        // The request on the wire and those waiting behind it are lost.
        m_stats.errors += (line.current ? 1 : 0) + line.queue.size();
        // Clears the flag only for a lost duo request; left set, it would stop that member's duo
        // watch for good.
        for (const Pending &p : line.queue)
            p.member->duoInFlight &= p.path != "duoaccepte";
        if (line.current)
            line.current->member->duoInFlight &= line.current->path != "duoaccepte";
        line.queue.clear();
        // The socket is emitting this very signal, so it is cut off from the poller and deleted
        // later. Until connectLine() runs, line.socket is null and pump() leaves new requests in
        // the queue.
        line.socket->disconnect(this);
        line.socket.release()->deleteLater();
        QTimer::singleShot(200, this, [this, &line] { connectLine(line); });
    });
    if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
        // What is written before the handshake ends goes out after it.
        ssl->setSslConfiguration(*m_tls);
        ssl->connectToHostEncrypted(QHostAddress(QHostAddress::LocalHost).toString(), m_port);
    } else {
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }
}

void Poller::start()
{
    m_clock.start();
    // One bucket for each 10 ms of a second, so it must change with WheelStepMs. Of 250 members, 0
    // to 2 fall in the first bucket and 3 in the second.
    m_buckets.resize(100);
    for (Line *line : m_lines)
        connectLine(*line);
    // Spread the members over the second, as independent clients would be.
    for (qsizetype i = 0; i < m_members.size(); ++i)
        m_buckets[(i * 100) / std::max<qsizetype>(1, m_members.size())].append(m_members[i]);
    m_wheel = new QTimer(this);
    m_wheel->setTimerType(Qt::PreciseTimer);
    connect(m_wheel, &QTimer::timeout, this, [this] {
        // Every step whose time has come, even those a late timer passed over: a late step's
        // members send late, as independent clients would not.
        const qint64 nowUs = m_clock.nsecsElapsed() / 1000;
        // Step n, from 0, is due at (n + 1) * 10 ms. At 35 ms with one step served, the second and
        // third follow at once, 15 and 5 ms late.
        for (; (m_steps + 1) * WheelStepMs * 1000 <= nowUs; ++m_steps)
            serveStep(nowUs - (m_steps + 1) * WheelStepMs * 1000);
    });
    m_wheel->start(WheelStepMs);
    if (m_warmupMs > 0) {
        QTimer::singleShot(m_warmupMs, this, [this] {
            m_stats = {};
            m_countFromUs = m_clock.nsecsElapsed() / 1000;
        });
    }
    QTimer::singleShot(m_warmupMs + m_durationMs, this, [this] {
        // Requests still unanswered at this point stay in `sent` without a latency or an error.
        m_done = true;
        m_wheel->stop();
        for (Line *line : m_lines) {
            if (line->socket) {
                line->socket->disconnect(this);
                line->socket.release()->deleteLater();
            }
        }
        Q_EMIT finished();
    });
}

void Poller::serveStep(qint64 lateUs)
{
    const qint64 before = m_stats.sent;
    // The duo watch every second, one request at a time; the heartbeat and the message count
    // every two seconds, on alternate seconds.
    for (Member *m : m_buckets[int(m_steps % m_buckets.size())]) {
        if (!m->duoInFlight) {
            m->duoInFlight = true;
            tick(*m, "duoaccepte");
        }
        // phase starts at 0, so a member's first turn sends deconnexion and the next
        // login/nbremessages.
        tick(*m, m->phase++ % 2 ? "login/nbremessages" : "deconnexion");
    }
    m_stats.maxLateUs = std::max(m_stats.maxLateUs, lateUs);
    if (lateUs > WheelStepMs * 1000)
        m_stats.late += m_stats.sent - before;
}

void Poller::tick(Member &m, const QByteArray &path)
{
    ++m_stats.sent;
    m.line->queue.append({ &m, path, m_clock.nsecsElapsed() / 1000 });
    pump(*m.line);
}

void Poller::pump(Line &line)
{
    // The next answer is matched to `current`, so a second request must not go out on the line
    // before it is cleared.
    if (!line.socket || line.socket->state() != QAbstractSocket::ConnectedState || line.current
        || line.queue.isEmpty())
        return;
    line.current = line.queue.takeFirst();
    QByteArray request = "POST /api/" + line.current->path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!line.current->member->token.isEmpty())
        request += "Authorization: Bearer " + line.current->member->token + "\r\n";
    request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 0\r\n\r\n";
    line.socket->write(request);
}

void Poller::onReadable(Line &line)
{
    if (m_done || !line.socket)
        return;
    line.inbox += line.socket->readAll();
    for (;;) {
        const qsizetype end = line.inbox.indexOf("\r\n\r\n");
        if (end < 0 || !line.current)
            return;
        const QByteArray head = line.inbox.left(end).toLower();
        const qsizetype lengthAt = head.indexOf("content-length:");
        const qsizetype length = lengthAt < 0
            ? 0
            : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15)
                  .trimmed()
                  .toLongLong();
        // Waits for the whole answer: a head of 120 bytes and a body of 30 need 154, with the 4
        // that end the head.
        if (line.inbox.size() < end + 4 + length)
            return;
        const bool ok = head.startsWith("http/1.1 200");
        line.inbox.remove(0, end + 4 + length);
        if (ok && line.current->tickUs >= m_countFromUs)
            m_stats.latenciesUs.append(m_clock.nsecsElapsed() / 1000 - line.current->tickUs);
        else
            ++m_stats.errors;
        if (line.current->path == "duoaccepte")
            line.current->member->duoInFlight = false;
        line.current.reset();
        pump(line);
    }
}
