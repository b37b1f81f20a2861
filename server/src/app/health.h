#pragma once

#include "metrics/registry.h"
#include "readyprobe.h"

#include <QHostAddress>
#include <QHttpServer>

#include <functional>

class Readiness;

/// The operators' listener, apart from the service's: /metrics for the scrape, /healthz (the
/// main loop answers) and /readyz (the process takes work: not draining, its stores answer).
/// Runs on the main thread, so that /healthz answers only while its loop turns; the stores are
/// checked on the probe's thread, within its deadline.
class HealthListener {
public:
    HealthListener(const Registry &registry, const Readiness &readiness,
        std::function<ReadyProbe::Check()> ready);

    /// The port listened on, or 0 with `error` set.
    quint16 listen(const QHostAddress &address, quint16 port, QString *error);

private:
    void readyz(QHttpServerResponder &&responder);

    const Registry &m_registry;
    const Readiness &m_readiness;
    ReadyProbe m_probe;
    QHttpServer m_http;
};
