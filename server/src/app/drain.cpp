#include "drain.h"

#include "server.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDrain, "velunor.drain", QtInfoMsg)

namespace {

// How often the requests in hand are counted: short next to the balancer's checks.
constexpr int PollMs = 10;

} // namespace

Drain::Drain(VelunorServer &server, int graceMs, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_graceMs(graceMs)
    , m_timeoutMs(timeoutMs)
{
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &Drain::check);
}

void Drain::begin()
{
    m_server.readiness().beginDrain();
    qCInfo(lcDrain, "draining: new connections taken for %d ms more", m_graceMs);
    QTimer::singleShot(m_graceMs, this, &Drain::stopAccepting);
}

void Drain::stopAccepting()
{
    m_server.stopAccepting();
    qCInfo(lcDrain, "draining: new connections refused, %d request(s) in hand",
        m_server.requestsInHand());
    m_since.start();
    m_poll.start();
    check();
}

void Drain::check()
{
    // Done when no connection may still bring a request: counting the requests in hand alone
    // would end while a kept-alive connection's next request is on its way.
    if (m_server.unsettled() == 0)
        return end(0);
    if (m_since.elapsed() >= m_timeoutMs)
        end(m_server.requestsInHand());
}

void Drain::end(int cut)
{
    if (!m_poll.isActive())
        return;
    m_poll.stop();
    if (cut > 0)
        qCWarning(
            lcDrain, "drain timeout after %d ms: %d request(s) in hand cut", m_timeoutMs, cut);
    m_server.flush();
    qCInfo(lcDrain, "drained in %lld ms", m_since.elapsed());
    emit finished();
}
