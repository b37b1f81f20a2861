#pragma once

#include <QByteArray>

class QByteArrayView;

/// The server's log on stderr: plain lines, or one JSON object a line for log collectors.
namespace LogFormat {

/// Installs the JSON form: time (RFC 3339, UTC), level, category, message and, for a request,
/// its id.
void useJson();

/// The id that follows a request through the balancer's log and this one: the balancer's
/// `X-Request-Id` when it is a plain token of at most 64 characters, else a digest of the
/// idempotency key, else none. Never anything a member could use (no bearer token).
QByteArray requestId(QByteArrayView forwarded, QByteArrayView idempotencyKey);

/// Lines logged by this thread while it lives carry `id`.
class RequestScope {
public:
    explicit RequestScope(const QByteArray &id);
    ~RequestScope();
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

private:
    QByteArray m_previous;
};

} // namespace LogFormat
