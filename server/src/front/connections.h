#pragma once

#include <QtGlobal>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

class Session;

/// The open connections: how many in all and per address, and which has been idle longest, so
/// that it can be closed to make room when the descriptors run short.
class Connections {
public:
    /// What the list keeps of a session: its place, and since when it has been idle (steady
    /// ms, 0 while it has a request), which it sets without the lock.
    struct Links {
        std::list<Session *>::iterator all;
        std::atomic<qint64> idleSince = 0;
        std::atomic<bool> served = false; ///< a request has come on it
        std::atomic<bool> ending = false; ///< its last answer is sent: no request comes on it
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
    /// The session waits for its next request (or its first), or has one.
    static void idle(Links &links, qint64 nowMs) { links.idleSince.store(nowMs); }
    /// False when the session was taken to be closed meanwhile: it must not start the request.
    static bool busy(Links &links) { return links.idleSince.exchange(0) != Taken; }
    /// Asks the connection idle longest to close; false when none is idle.
    bool shedOne();
    /// Ends the connections whose deadline (steady ms) has passed.
    void expire(qint64 nowMs);
    /// Ends the idle connections: at once those that served a request, the others (a request
    /// may be on its way) once idle for `freshGraceMs`.
    void closeIdle(qint64 nowMs, qint64 freshGraceMs);
    /// The connections that have a request in hand or may still bring one.
    int unsettled();
    /// Ends every connection, and lets go of those that wait for an answer (the server stops,
    /// no serving thread runs).
    void closeAll();
    void releaseAll();

    int open() const { return m_open.load(std::memory_order_relaxed); }
    int max() const { return m_max; }

private:
    /// What idleSince holds once an idle session is taken to be closed.
    static constexpr qint64 Taken = -1;
    /// Takes the session if it is still idle since `seen` and closes it; false when it has
    /// started a request meanwhile (the request's bytes may be read already).
    static bool take(Session &session, qint64 seen);

    const int m_max;
    const int m_perAddress;
    std::atomic<int> m_open = 0;
    std::mutex m_mutex;
    std::list<Session *> m_all;
    std::unordered_map<std::string, int> m_byAddress;
};
