#include "connections.h"

#include "metrics/hooks.h"
#include "session.h"

#include <memory>
#include <vector>

Connections::Admission Connections::admit(const std::string &address)
{
    {
        std::lock_guard lock(m_mutex);
        int &count = m_byAddress[address];
        if (m_perAddress > 0 && count >= m_perAddress)
            return Admission::AddressFull;
        ++count;
    }
    // Sessions shed here close a moment later: the count may pass the limit by those few.
    if (m_open.fetch_add(1) >= m_max && !shedOne()) {
        release(address);
        return Admission::Full;
    }
    return Admission::Admitted;
}

void Connections::release(const std::string &address)
{
    m_open.fetch_sub(1);
    std::lock_guard lock(m_mutex);
    auto it = m_byAddress.find(address);
    if (it != m_byAddress.end() && --it->second <= 0)
        m_byAddress.erase(it);
}

void Connections::added(Session &session, Links &links)
{
    std::lock_guard lock(m_mutex);
    links.all = m_all.insert(m_all.end(), &session);
}

void Connections::gone(Links &links)
{
    std::lock_guard lock(m_mutex);
    m_all.erase(links.all);
}

bool Connections::shedOne()
{
    // Only at the limit: a walk over the list beats keeping an order on every request.
    std::lock_guard lock(m_mutex);
    Session *oldest = nullptr;
    qint64 since = 0;
    for (Session *session : m_all) {
        const qint64 idle = session->links().idleSince.load();
        if (idle != 0 && (!oldest || idle < since)) {
            oldest = session;
            since = idle;
        }
    }
    if (!oldest)
        return false;
    // Under the lock: a session being destroyed waits for it to leave the list.
    busy(oldest->links());
    oldest->close();
    Metrics::front.cut(Metrics::Cut::Shed);
    return true;
}

void Connections::expire(qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    for (Session *session : m_all) {
        if (session->expired(nowMs)) {
            Metrics::front.cut(session->expiredBy());
            session->close();
        }
    }
}

void Connections::closeAll()
{
    std::lock_guard lock(m_mutex);
    for (Session *session : m_all)
        session->close();
}

void Connections::releaseAll()
{
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(m_mutex);
        for (Session *session : m_all) {
            if (auto alive = session->weak_from_this().lock())
                sessions.push_back(std::move(alive));
        }
    }
    for (const auto &session : sessions)
        session->release();
}
