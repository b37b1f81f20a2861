#pragma once

#include <QNetworkAccessManager>
#include <QTimer>

#include <memory>

/// The transport's network managers. A connection is only sure to be an attempt's own on a
/// manager of its own: Qt connects a manager's first connection alone (until the protocol is
/// known), queues what goes past its six connections to a host, and keeps a connection that is
/// still trying to connect for the next request, which then waits out the system's growing
/// pauses between that connection's tries long after a cut link is back. So while a manager has
/// not had a connection up, it takes one attempt; once one of its attempts ends without an
/// answer, it takes none. The old managers live on for the attempts still on them.
class HttpConnections {
public:
    struct Manager {
        QNetworkAccessManager network;
        int attempts = 0; ///< on it now
        bool proven = false; ///< a connection of it came up
        qint64 upAtMs = -1; ///< when an attempt on it last found its connection up
    };

    HttpConnections();
    /// The manager for a new attempt, not `avoid`: one whose connection is in doubt.
    std::shared_ptr<Manager> take(const Manager *avoid = nullptr);
    /// A manager for a second attempt beside one on the current manager, which stays current:
    /// the current one's other connections may well be alive.
    static std::shared_ptr<Manager> spare();
    /// A connection came up through `manager`: the next attempts go there and find it.
    void adopt(const std::shared_ptr<Manager> &manager);
    /// An attempt through `manager`, started at `sinceMs`, ended without an answer: the next
    /// ones go elsewhere, unless another attempt found a connection of it up since (the failed
    /// one had an old connection, and the manager has new ones).
    void doubt(const Manager *manager, qint64 sinceMs);
    /// The clock of upAtMs and of an attempt's start.
    static qint64 nowMs();

private:
    void renew();

    std::shared_ptr<Manager> m_current;
};

/// One attempt of a request: its reply, and the manager it went through, which outlives it.
/// Its silence runs from its start and again from each step it makes (handshake done, request
/// written, bytes of the answer): a connection that came up late still has its time for the
/// answer, which Qt's transfer timeout (from the start, a request without a body moving nothing
/// before the answer) would not give it.
class HttpAttempt {
public:
    HttpAttempt(
        std::shared_ptr<HttpConnections::Manager> manager, QNetworkReply *reply, int silenceMs);
    ~HttpAttempt();
    HttpAttempt(const HttpAttempt &) = delete;
    HttpAttempt &operator=(const HttpAttempt &) = delete;

    QNetworkReply *reply() const { return m_reply.get(); }
    const std::shared_ptr<HttpConnections::Manager> &manager() const { return m_manager; }
    /// It opens a connection (one kept alive from an earlier request says nothing).
    void startedConnecting() { m_connecting = true; }
    /// Its connection is up: a new one (encrypted, or the request written) or a kept one (the
    /// answer began). True the first time.
    bool up();
    bool isUp() const { return m_up; }
    qint64 startedAtMs() const { return m_startedAtMs; }
    /// Still opening a connection of its own: its SYNs go unanswered, or the handshake goes on.
    bool isConnecting() const { return !m_up && (m_connecting || !m_manager->proven); }
    /// Drops the request on its way, without a signal to the attempt's owner.
    void abort(QObject *owner);
    /// Times out once the attempt has made no step for its silence.
    QTimer &silence() { return m_silence; }
    void stepped() { m_silence.start(); }

private:
    std::shared_ptr<HttpConnections::Manager> m_manager; // before the reply: it goes last
    std::unique_ptr<QNetworkReply> m_reply;
    QTimer m_silence;
    qint64 m_startedAtMs = HttpConnections::nowMs();
    bool m_connecting = false;
    bool m_up = false;
};
