#include "httpconnections.h"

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

void HttpConnections::doubt(const Manager *manager)
{
    if (manager == m_current.get())
        renew();
}

void HttpConnections::renew()
{
    m_current = std::make_shared<Manager>();
    // The token must never reach another host.
    m_current->network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

HttpAttempt::HttpAttempt(
    std::shared_ptr<HttpConnections::Manager> manager, QNetworkReply *reply, int silenceMs)
    : m_manager(std::move(manager))
    , m_reply(reply)
{
    ++m_manager->attempts;
    m_silence.setSingleShot(true);
    m_silence.setInterval(silenceMs);
    m_silence.start();
}

HttpAttempt::~HttpAttempt()
{
    --m_manager->attempts;
}

bool HttpAttempt::up()
{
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
