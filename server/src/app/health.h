#pragma once

#include "metrics/registry.h"

#include <QHostAddress>
#include <QHttpServer>

#include <functional>

class Readiness;

/// The operators' listener, apart from the service's: /metrics for the scrape, /healthz (the
/// main loop answers) and /readyz (the process takes work: not draining, its stores answer).
/// Runs on the main thread, so that /healthz answers only while its loop turns.
class HealthListener {
public:
    /// Empty when the stores answer, else why not (a few words).
    using Ready = std::function<QString()>;
    HealthListener(const Registry &registry, const Readiness &readiness, Ready ready);

    /// The port listened on, or 0 with `error` set.
    quint16 listen(const QHostAddress &address, quint16 port, QString *error);

private:
    QHttpServerResponse readyz() const;

    const Registry &m_registry;
    const Readiness &m_readiness;
    Ready m_ready;
    QHttpServer m_http;
};
