#pragma once

#include "poller.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <deque>
#include <string>
#include <vector>

/// The lobby members of `Poller` over clear HTTP, on raw non-blocking sockets under an epoll
/// loop of its own that runs on the calling thread until the run ends. Steps are due on an
/// absolute schedule (a step every 10 ms from the start, whatever the previous one cost), each
/// member's three requests are built once, and an answer is parsed in place: the client's own
/// cost per request stays far below the server's, so that what is late is known and rare.
class EpollPoller : public QObject {
    Q_OBJECT
public:
    EpollPoller(quint16 port, const QList<QByteArray> &tokens, qint64 durationMs, int perLine);
    ~EpollPoller() override;
    void setWarmup(qint64 ms) { m_warmupMs = ms; }
    /// Runs the whole load, then emits finished().
    void start();
    PollStats stats() const { return m_stats; }

Q_SIGNALS:
    void finished();

private:
    enum Path { Duo, Heartbeat, Count };
    struct Member {
        std::string requests[3];
        int line = 0;
        bool duoInFlight = false;
        int phase = 0;
    };
    struct Pending {
        int member;
        Path path;
        qint64 tickUs;
    };
    struct Line {
        int fd = -1;
        bool connected = false;
        qint64 reconnectAtUs = -1;
        std::deque<Pending> queue;
        bool busy = false; ///< the front of the queue is on the wire
        std::string out; ///< the part of the request the socket did not take yet
        std::string inbox;
    };

    void serveStep(qint64 step, qint64 lateUs);
    void send(int member, Path path, qint64 nowUs);
    void pump(Line &line);
    void connectLine(int index);
    void fail(Line &line, qint64 nowUs);
    void onEvents(int index, quint32 events);
    void readAnswers(Line &line);
    void closeAll();
    qint64 nowUs() const;

    quint16 m_port;
    qint64 m_durationMs;
    qint64 m_warmupMs = 0;
    qint64 m_countFromUs = 0;
    qint64 m_startNs = 0;
    int m_epoll = -1;
    int m_timer = -1;
    std::vector<Member> m_members;
    std::vector<Line> m_lines;
    std::vector<std::vector<int>> m_buckets;
    PollStats m_stats;
};
