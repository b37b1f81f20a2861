#include "httpconnections.h"

#include <QDeadlineTimer>
#include <QNetworkReply>

namespace {

// Qt's HTTP/1.1 connections to one host on one manager; the requests past them wait.
constexpr int ConnectionsPerHost = 6;

} // namespace

HttpConnections::HttpConnections()
{
    renew();
}

std::shared_ptr<HttpConnections::Manager> HttpConnections::take(const Manager *avoid)
{
    const int room = m_current->proven ? ConnectionsPerHost : 1;
    if (avoid == m_current.get() || m_current->attempts >= room)
        renew();
    return m_current;
}

void HttpConnections::adopt(const std::shared_ptr<Manager> &manager)
{
    manager->proven = true;
    m_current = manager;
}

std::shared_ptr<HttpConnections::Manager> HttpConnections::spare()
{
    auto manager = std::make_shared<Manager>();
    // The token must never reach another host.
    manager->network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    return manager;
}

void HttpConnections::doubt(const Manager *manager, qint64 sinceMs)
{
    if (manager == m_current.get() && manager->upAtMs < sinceMs)
        renew();
}

qint64 HttpConnections::nowMs()
{
    return QDeadlineTimer::current().deadline();
}

void HttpConnections::renew()
{
    m_current = spare();
}

HttpAttempt::HttpAttempt(
    std::shared_ptr<HttpConnections::Manager> manager, QNetworkReply *reply, int silenceMs)
    : m_manager(std::move(manager))
    , m_reply(reply)
{
    ++m_manager->attempts;
    m_silence.setSingleShot(true);
    m_silence.setTimerType(Qt::PreciseTimer); // a coarse one may end it a tenth of a second early
    m_silence.setInterval(silenceMs);
    m_silence.start();
}

HttpAttempt::~HttpAttempt()
{
    --m_manager->attempts;
}

bool HttpAttempt::up()
{
    m_manager->upAtMs = HttpConnections::nowMs();
    if (m_up)
        return false;
    m_up = true;
    return true;
}

void HttpAttempt::abort(QObject *owner)
{
    m_silence.stop();
    m_reply->disconnect(owner);
    m_reply->abort();
}
