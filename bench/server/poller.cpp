#include "poller.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

Poller::Poller(quint16 port, QList<QByteArray> tokens, qint64 durationMs)
    : m_port(port)
    , m_durationMs(durationMs)
{
    for (QByteArray &token : tokens) {
        auto *m = new Member;
        m->token = token;
        m_members.append(m);
    }
}

void Poller::connectMember(Member &m)
{
    m.socket = std::make_unique<QTcpSocket>();
    m.inbox.clear();
    m.sentAt = -1;
    QTcpSocket *socket = m.socket.get();
    connect(socket, &QTcpSocket::readyRead, this, [this, &m] { onReadable(m); });
    connect(socket, &QTcpSocket::connected, this, [this, &m] {
        m.socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        pump(m);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, &m] {
        if (m_done || !m.socket)
            return;
        // The request on the wire and those waiting behind it are lost.
        m_stats.errors += (m.sentAt >= 0 ? 1 : 0) + m.queue.size();
        m.queue.clear();
        m.duoInFlight = false;
        m.socket->disconnect(this);
        m.socket.release()->deleteLater();
        QTimer::singleShot(200, this, [this, &m] { connectMember(m); });
    });
    socket->connectToHost(QHostAddress::LocalHost, m_port);
}

void Poller::start()
{
    m_clock.start();
    m_buckets.resize(100);
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        connectMember(*m_members[i]);
        // Spread the members over the second, as independent clients would be.
        m_buckets[(i * 100) / std::max<qsizetype>(1, m_members.size())].append(m_members[i]);
    }
    m_wheel = new QTimer(this);
    m_wheel->setTimerType(Qt::PreciseTimer);
    connect(m_wheel, &QTimer::timeout, this, [this] {
        // The duo watch every second, one request at a time; the heartbeat and the message
        // count every two seconds, on alternate seconds.
        for (Member *m : m_buckets[m_bucket]) {
            if (!m->duoInFlight) {
                m->duoInFlight = true;
                tick(*m, "duoaccepte");
            }
            tick(*m, m->phase++ % 2 ? "login/nbremessages" : "deconnexion");
        }
        m_bucket = (m_bucket + 1) % 100;
    });
    m_wheel->start(10);
    QTimer::singleShot(m_durationMs, this, [this] {
        m_done = true;
        m_wheel->stop();
        for (Member *m : m_members) {
            if (m->socket) {
                m->socket->disconnect(this);
                m->socket.release()->deleteLater();
            }
        }
        Q_EMIT finished();
    });
}

void Poller::tick(Member &m, const QByteArray &path)
{
    m.queue.append({ path, m_clock.nsecsElapsed() / 1000 });
    pump(m);
}

void Poller::pump(Member &m)
{
    if (!m.socket || m.socket->state() != QAbstractSocket::ConnectedState || m.sentAt >= 0
        || m.queue.isEmpty())
        return;
    const auto [path, at] = m.queue.takeFirst();
    m.current = path;
    m.sentAt = at;
    QByteArray request = "POST /api/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!m.token.isEmpty())
        request += "Authorization: Bearer " + m.token + "\r\n";
    request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 0\r\n\r\n";
    m.socket->write(request);
}

void Poller::onReadable(Member &m)
{
    if (m_done || !m.socket)
        return;
    m.inbox += m.socket->readAll();
    for (;;) {
        const qsizetype end = m.inbox.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = m.inbox.left(end).toLower();
        const qsizetype lengthAt = head.indexOf("content-length:");
        const qsizetype length = lengthAt < 0
            ? 0
            : head.mid(lengthAt + 15, head.indexOf('\r', lengthAt) - lengthAt - 15)
                  .trimmed()
                  .toLongLong();
        if (m.inbox.size() < end + 4 + length)
            return;
        const bool ok = head.startsWith("http/1.1 200");
        m.inbox.remove(0, end + 4 + length);
        if (ok)
            m_stats.latenciesUs.append(m_clock.nsecsElapsed() / 1000 - m.sentAt);
        else
            ++m_stats.errors;
        if (m.current == "duoaccepte")
            m.duoInFlight = false;
        m.sentAt = -1;
        pump(m);
    }
}
