#pragma once

#include "app/transport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>

#include <deque>

/// What one thread's members saw of each operation: latencies of its answers, and its
/// failures by kind (a status other than 200, or none).
struct OperationStats {
    QHash<QString, QList<qint32>> latencyUs; ///< by path, answered 200
    QHash<QString, QHash<int, qint64>> statuses; ///< by path: status (0: no answer) and count
    qint64 retried = 0; ///< requests sent again once, with their Idempotency-Key
    void merge(const OperationStats &other);
};

/// The operations of one simulated member over one keep-alive HTTP/1.1 connection to the
/// server on 127.0.0.1, one request at a time, as a client with a single connection would
/// send them. A request is measured from its send() to its answer, waiting included. When
/// the connection drops, the request on its way is sent again once, with the same
/// Idempotency-Key, as Qt's network layer does; so is one a load balancer answers 502, 503 or
/// 504 (its server went away, or had no room for it).
class EpollSet;

class SocketTransport final : public Transport {
public:
    /// `sockets`: the thread's set, which must outlive the transport.
    SocketTransport(
        quint16 port, EpollSet &sockets, OperationStats &stats, const QElapsedTimer &clock);
    ~SocketTransport() override;
    Reply *send(const Request &request) override;
    void setToken(const QByteArray &token) override { m_token = token; }
    QByteArray token() const override { return m_token; }
    /// Fails what has waited longer than the deadline.
    void sweep(qint64 deadlineMs);

private:
    struct Pending {
        QPointer<Reply> reply;
        QString path;
        QByteArray bytes;
        qint64 sentUs;
        int tries = 0;
    };
    void connectSocket();
    void closeSocket();
    void onEvents(quint32 events);
    void pump();
    void flush();
    void readable();
    void answers(quint64 connection);
    void dropped();
    void finish(int status, const QByteArray &body);

    quint16 m_port;
    EpollSet &m_sockets;
    OperationStats &m_stats;
    const QElapsedTimer &m_clock;
    QByteArray m_token;
    int m_fd = -1;
    quint64 m_connection = 0; ///< counts the sockets opened, to tell one from the next
    QByteArray m_outbox; ///< what the kernel has not taken yet of the request on the wire
    bool m_wantWrite = false; ///< also watched for room to write
    std::deque<Pending> m_queue; ///< the front one is on the wire once m_onWire
    bool m_onWire = false;
    bool m_connected = false; ///< the current socket got through
    QObject m_timers; ///< context of the reconnection timer
    QByteArray m_inbox;
};
