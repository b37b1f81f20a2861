#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QString>

/// The first answer to a request that writes, kept to answer its resends.
struct ReplayAnswer {
    int status = 0;
    QByteArray mime;
    QByteArray body;

    static ReplayAnswer of(const QHttpServerResponse &response)
    {
        return { int(response.statusCode()), response.mimeType(), response.data() };
    }
    QHttpServerResponse response() const
    {
        return QHttpServerResponse(mime, body, QHttpServerResponse::StatusCode(status));
    }
    /// An answer after which the request may run again: it changed nothing lasting.
    bool transient() const { return status == 429 || status >= 500; }
};

/// What a resend must match to get the first answer: the Idempotency-Key, the operation, the
/// member (0 before sign-in) and the body. Only digests of them are kept.
struct ReplayId {
    QByteArray digest; ///< names the request in memory and in the table
    QByteArray sealKey; ///< seals the answer in the table (it may hold a token)
    qint64 member = 0; ///< whose answers it counts among

    static ReplayId of(
        const QByteArray &key, const QString &operation, qint64 member, const QByteArray &body);
    /// A key the server accepts: 1 to 128 printable ASCII characters.
    static bool validKey(const QByteArray &key);
};
