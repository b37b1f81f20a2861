#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

/// Figures of one thread's share of the simulated members.
struct PollStats {
    QList<qint64> latenciesUs;
    /// The second of the measured time in which each request of latenciesUs went out (clear
    /// HTTP only), for a timeline of the run.
    QList<qint32> sentSecond;
    qint64 errors = 0;
    /// Requests sent more than a wheel step after their time: the client, not the server, was
    /// behind (their latency counts from when they were sent).
    qint64 late = 0;
    qint64 sent = 0;
    qint64 maxLateUs = 0;
};

/// A share of the simulated members, on one thread. Each member polls as the lobby does
/// (heartbeat every 2000 ms, duo watch every 1000 ms with one request at a time, message count
/// every 2000 ms) over a keep-alive connection; `perLine` members share one connection (where
/// the descriptors do not allow one each), their requests sent in turn. Latency counts from
/// the tick, so a request that waits for its connection is measured with its wait. With `tls`
/// the connections are TLS ones, each shaking hands once.
class Poller : public QObject {
    Q_OBJECT
public:
    Poller(quint16 port, QList<QByteArray> tokens, qint64 durationMs, int perLine,
        std::optional<QSslConfiguration> tls = std::nullopt);
    ~Poller() override;
    /// Runs `ms` more before the measured time, counting nothing: the connections (and their
    /// handshakes) are made then, and the figures are those of connections already open.
    void setWarmup(qint64 ms) { m_warmupMs = ms; }
    void start();
    PollStats stats() const { return m_stats; }

Q_SIGNALS:
    void finished();

private:
    struct Line;
    struct Member {
        QByteArray token;
        Line *line = nullptr;
        bool duoInFlight = false;
        int phase = 0;
    };
    struct Pending {
        Member *member;
        QByteArray path;
        qint64 tickUs;
    };
    struct Line {
        std::unique_ptr<QTcpSocket> socket;
        QList<Pending> queue;
        std::optional<Pending> current;
        QByteArray inbox;
    };
    /// Serves the members of the wheel's current step, `lateUs` after its time.
    void serveStep(qint64 lateUs);
    void tick(Member &m, const QByteArray &path);
    void pump(Line &line);
    void onReadable(Line &line);
    void connectLine(Line &line);

    quint16 m_port;
    std::optional<QSslConfiguration> m_tls;
    qint64 m_durationMs;
    qint64 m_warmupMs = 0;
    qint64 m_countFromUs = 0; ///< answers to requests sent before are not counted
    QList<Member *> m_members;
    QList<Line *> m_lines;
    QElapsedTimer m_clock;
    PollStats m_stats;
    /// One timer for all members: every 10 ms it serves the members whose second begins then
    /// (thousands of QTimers would make the client, not the server, the bottleneck).
    QTimer *m_wheel = nullptr;
    QList<QList<Member *>> m_buckets;
    qint64 m_steps = 0; ///< wheel steps served, for the time each should have been served
    bool m_done = false;
};
