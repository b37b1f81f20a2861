/*
 * Serves three plain-text routes: metrics rendered afresh for each request, a fixed liveness
 * answer, and a readiness answer that turns into a 503 with the reason as its body. The registry
 * and readiness are held by reference, so both must outlive the listener.
 */
#include "health.h"

#include "core/readiness.h"

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

HealthListener::HealthListener(const Registry &registry, const Readiness &readiness, Ready ready)
    : m_registry(registry)
    , m_readiness(readiness)
    , m_ready(std::move(ready))
{
    m_http.route(u"/metrics"_s, QHttpServerRequest::Method::Get, [this] {
        const std::string text = m_registry.render();
        return QHttpServerResponse("text/plain; version=0.0.4; charset=utf-8",
            QByteArray(text.data(), qsizetype(text.size())));
    });
    m_http.route(u"/healthz"_s, QHttpServerRequest::Method::Get,
        [] { return QHttpServerResponse("text/plain", "ok\n"); });
    m_http.route(u"/readyz"_s, QHttpServerRequest::Method::Get, [this] { return readyz(); });
}

QHttpServerResponse HealthListener::readyz() const
{
    // While draining, m_ready is not called; an empty reason means ready.
    const QString reason = m_readiness.draining() ? u"draining"_s : m_ready();
    if (reason.isEmpty())
        return QHttpServerResponse("text/plain", "ready\n");
    return QHttpServerResponse("text/plain", reason.toUtf8() + '\n', Status::ServiceUnavailable);
}

quint16 HealthListener::listen(const QHostAddress &address, quint16 port, QString *error)
{
    const quint16 bound = m_http.listen(address, port);
    // Zero means that listening failed; `error` is written only then, and must not be null.
    if (bound == 0)
        *error = u"cannot listen on %1:%2 for metrics"_s.arg(address.toString()).arg(port);
    return bound;
}
