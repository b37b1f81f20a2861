#pragma once

#include <QByteArray>

/// An HTTP/1.1 client on a plain socket, for what QNetworkAccessManager will not send: oversize
/// headers, endless bodies, idle or half-sent requests, several requests in one write.
class RawClient {
public:
    explicit RawClient(quint16 port);
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_fd >= 0; }
    /// Sends all of `bytes`; false when the connection refuses them.
    bool send(const QByteArray &bytes);

    struct Answer {
        int status = 0; ///< 0 when the connection ended before a whole answer
        QByteArray head;
        QByteArray body;
        bool closes() const { return head.toLower().contains("connection: close"); }
    };
    /// The next answer on the connection.
    Answer read(int timeoutMs = 5000);
    /// Whether the server ends the connection within `timeoutMs`.
    bool closedWithin(int timeoutMs);
    /// Sends `head`, then body bytes (as chunks when `chunked`) until an answer comes, the
    /// connection ends or `limit` bytes are sent; `sent` tells how many.
    Answer pour(const QByteArray &head, qint64 limit, bool chunked, qint64 *sent);

    /// A request with `extra` header lines and a form body.
    static QByteArray post(
        const QByteArray &path, const QByteArray &body = {}, const QByteArray &extra = {});

private:
    /// Waits for the socket; false on timeout.
    bool wait(short events, int timeoutMs);
    /// Takes an answer out of what was read, when a whole one is there.
    bool takeAnswer(Answer *answer);

    int m_fd = -1;
    QByteArray m_inbox;
};
