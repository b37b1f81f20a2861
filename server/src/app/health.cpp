#include "health.h"

#include "core/readiness.h"

#include <QPointer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

HealthListener::HealthListener(
    const Registry &registry, const Readiness &readiness, std::function<ReadyProbe::Check()> ready)
    : m_registry(registry)
    , m_readiness(readiness)
    , m_probe(std::move(ready))
{
    m_http.route(u"/metrics"_s, QHttpServerRequest::Method::Get, [this] {
        const std::string text = m_registry.render();
        return QHttpServerResponse("text/plain; version=0.0.4; charset=utf-8",
            QByteArray(text.data(), qsizetype(text.size())));
    });
    m_http.route(u"/healthz"_s, QHttpServerRequest::Method::Get,
        [] { return QHttpServerResponse("text/plain", "ok\n"); });
    m_http.route(u"/readyz"_s, QHttpServerRequest::Method::Get,
        [this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
            readyz(std::move(responder));
        });
}

namespace {

QHttpServerResponse readiness(const QString &reason)
{
    if (reason.isEmpty())
        return QHttpServerResponse("text/plain", "ready\n");
    return QHttpServerResponse("text/plain", reason.toUtf8() + '\n', Status::ServiceUnavailable);
}

} // namespace

// Answered later, from the probe: the connection may have gone by then.
void HealthListener::readyz(QHttpServerResponder &&responder)
{
    if (m_readiness.draining()) {
        readiness(u"draining"_s).write(std::move(responder));
        return;
    }
    const auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    m_probe.ask([held, socket = QPointer<QTcpSocket>(held->socket())](const QString &reason) {
        if (socket)
            readiness(reason).write(std::move(*held));
    });
}

quint16 HealthListener::listen(const QHostAddress &address, quint16 port, QString *error)
{
    const quint16 bound = m_http.listen(address, port);
    if (bound == 0)
        *error = u"cannot listen on %1:%2 for metrics"_s.arg(address.toString()).arg(port);
    return bound;
}
