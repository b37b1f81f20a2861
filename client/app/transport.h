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
    void failed(const QString &reason);
};

/// Carries operations to the service's web server and back.
class Transport {
public:
    virtual ~Transport() = default;
    virtual Reply *send(const Request &request) = 0;
    /// The session token issued at sign-in; sent with every later request.
    virtual void setToken(const QByteArray &token) = 0;
};
