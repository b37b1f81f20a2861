#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

/// Figures of one thread's share of the simulated members.
struct PollStats {
    QList<qint64> latenciesUs;
    qint64 errors = 0;
};

/// A share of the simulated members, on one thread: each member keeps one keep-alive
/// connection and polls as the lobby does (heartbeat every 2000 ms, duo watch every 1000 ms
/// with one request at a time, message count every 2000 ms). Latency counts from the tick,
/// so a request that waits for its connection is measured with its wait.
class Poller : public QObject {
    Q_OBJECT
public:
    Poller(quint16 port, QList<QByteArray> tokens, qint64 durationMs);
    void start();
    PollStats stats() const { return m_stats; }

Q_SIGNALS:
    void finished();

private:
    struct Member {
        QByteArray token;
        std::unique_ptr<QTcpSocket> socket;
        QList<std::pair<QByteArray, qint64>> queue; // path, tick time
        qint64 sentAt = -1;
        bool duoInFlight = false;
        QByteArray inbox;
        QByteArray current;
        int phase = 0;
    };
    void tick(Member &m, const QByteArray &path);
    void pump(Member &m);
    void onReadable(Member &m);
    void connectMember(Member &m);

    quint16 m_port;
    qint64 m_durationMs;
    QList<Member *> m_members;
    QElapsedTimer m_clock;
    PollStats m_stats;
    /// One timer for all members: every 10 ms it serves the members whose second begins then
    /// (thousands of QTimers would make the client, not the server, the bottleneck).
    QTimer *m_wheel = nullptr;
    QList<QList<Member *>> m_buckets;
    int m_bucket = 0;
    bool m_done = false;
};
