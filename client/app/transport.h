#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

/// One named server operation. The path tells apart names that serve different purposes on
/// different screens ("login/nbremessages"); by default it is the name itself.
struct Operation {
    Operation(const QString &operationName, const QString &operationPath = {})
        : name(operationName)
        , path(operationPath.isEmpty() ? operationName : operationPath)
    {
    }
    Operation(const char *operationName)
        : Operation(QString::fromUtf8(operationName))
    {
    }
    QString name;
    QString path;
};

using Params = QList<QPair<QString, QString>>;

struct Request {
    Operation operation;
    Params params;
    /// The operation changes something on the server: a list reloaded after it must follow it.
    bool writes = false;
    /// Sent as Idempotency-Key so that the server applies a resent write once. Empty: the
    /// transport draws a fresh one; a caller that retries a write itself keeps the first.
    QByteArray idempotencyKey = {};
    /// An answer that is a file: streamed into this local file (replaced only once the whole
    /// answer has come) instead of held in memory, and finished() then carries no body.
    QString saveTo = {};
    /// The largest answer taken; 0 is the transport's own bound.
    qint64 maxBytes = 0;
};

/// Why an operation brought no result.
struct Failure {
    enum Kind {
        Deadline, ///< no complete answer within the deadline
        Refused, ///< the server answered with another status than 200 (httpStatus)
        Unreachable, ///< no answer at all: connection refused, reset, no route
        Malformed, ///< an answer that cannot be taken, such as one over the size limit
        Aborted, ///< dropped on the way by the network layer
        Unsaved, ///< the answer could not be written to the file asked (Request::saveTo)
        Insecure, ///< refused before sending: cleartext to another host, a certificate or pin
                  ///< refused
    };
    Kind kind = Unreachable;
    int httpStatus = 0;
    bool cleartext = false; ///< Insecure: refused for being cleartext, not for a certificate

    static Failure refused(int status) { return { Refused, status }; }
    bool operator==(const Failure &) const = default;
};

/// The answer to one request: exactly one of finished or failed, unless aborted first.
class Reply : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    /// Drops the request; neither signal follows.
    virtual void abort() = 0;

Q_SIGNALS:
    void finished(const QByteArray &body);
    void failed(const Failure &failure);
};

/// Carries operations to the service's web server and back.
class Transport {
public:
    virtual ~Transport() = default;
    virtual Reply *send(const Request &request) = 0;
    /// The session token issued at sign-in; sent with every later request.
    virtual void setToken(const QByteArray &token) = 0;
    /// The token held now (empty before sign-in); the media layer's streams carry it too.
    virtual QByteArray token() const = 0;
};
