#include "connections.h"

#include "session.h"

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
    if (links.idle)
        m_idle.erase(links.idleAt);
    links.idle = false;
}

void Connections::idle(Session &session, Links &links)
{
    std::lock_guard lock(m_mutex);
    if (links.idle)
        m_idle.erase(links.idleAt);
    links.idleAt = m_idle.insert(m_idle.end(), &session);
    links.idle = true;
}

void Connections::busy(Links &links)
{
    std::lock_guard lock(m_mutex);
    if (links.idle)
        m_idle.erase(links.idleAt);
    links.idle = false;
}

bool Connections::shedOne()
{
    std::unique_lock lock(m_mutex);
    while (!m_idle.empty()) {
        Session *oldest = m_idle.front();
        oldest->links().idle = false;
        m_idle.pop_front();
        // A session being destroyed waits for this lock to unlink itself: skip it.
        if (std::shared_ptr<Session> alive = oldest->weak_from_this().lock()) {
            lock.unlock();
            alive->close();
            return true;
        }
    }
    return false;
}

void Connections::closeAll()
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
        session->close();
}
