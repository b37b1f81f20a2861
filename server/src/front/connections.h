#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

class Session;

/// The open connections: how many in all and per address, and the idle ones oldest first, so
/// that the longest idle can be closed to make room when the descriptors run short.
class Connections {
public:
    /// Where a session sits in the lists; kept by the session, changed under the lock.
    struct Links {
        std::list<Session *>::iterator all;
        bool idle = false;
        std::list<Session *>::iterator idleAt;
    };

    Connections(int max, int perAddress)
        : m_max(max)
        , m_perAddress(perAddress)
    {
    }

    enum class Admission { Admitted, Full, AddressFull };
    /// Asked for each new connection; an admitted one calls release() when it ends. At the limit
    /// the connection idle longest is asked to close and the new one comes in.
    Admission admit(const std::string &address);
    void release(const std::string &address);

    /// A new session; gone() must follow.
    void added(Session &session, Links &links);
    void gone(Links &links);
    /// The session waits for its next request (or its first).
    void idle(Session &session, Links &links);
    /// The session has a request.
    void busy(Links &links);
    /// Asks the connection idle longest to close; false when none is idle.
    bool shedOne();
    /// Asks every connection to close (the server stops).
    void closeAll();

    int open() const { return m_open.load(std::memory_order_relaxed); }
    int max() const { return m_max; }

private:
    const int m_max;
    const int m_perAddress;
    std::atomic<int> m_open = 0;
    std::mutex m_mutex;
    std::list<Session *> m_all;
    std::list<Session *> m_idle; // oldest first
    std::unordered_map<std::string, int> m_byAddress;
};
