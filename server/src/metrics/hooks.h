#pragma once

#include "registry.h"

#include <chrono>

/// The process's counters that the lower layers bump where things happen (front, caches,
/// storage, Redis); one line at each place, no lock. The server's collectors read them.
namespace Metrics {

/// Why the front ended or turned away a connection: one value per limit it enforces.
enum class Cut {
    MaxConnections, ///< refused: the process holds as many as it may
    MaxPerAddress, ///< refused: too many from one address
    Shed, ///< idle longest, closed to make room for a new one
    HeaderTimeout,
    IdleTimeout,
    BodyTimeout,
    WriteTimeout,
    HeaderSize, ///< 431
    BodySize, ///< 413
    Count
};
const char *cutName(Cut cut);

struct Front {
    Counter accepted;
    Counter handed; ///< requests handed to the service
    Counter answered; ///< and answered (in hand: the difference)
    Histogram servingWait; ///< how long a job posted to a serving loop waits for it
    std::array<Counter, size_t(Cut::Count)> cuts;
    void cut(Cut why)
    {
        if (why < Cut::Count)
            cuts[size_t(why)].add();
    }
};

struct Cache {
    Counter hits;
    Counter misses;
    void look(bool hit) { (hit ? hits : misses).add(); }
};

struct Caches {
    Cache tokens;
    Cache polls;
    Cache lobbyRows;
};

/// Round trips to a store: how long each took, and those that failed.
struct Store {
    Histogram latency;
    Counter failures;
};

struct Replays {
    Counter memoryHits; ///< a resend answered from this process's memory
    Counter tableHits; ///< from the table (an answer kept before a restart, or another process's)
};

inline Front front;
inline Caches caches;
inline Store database;
inline Store redis;
inline Replays replays;

using Steady = std::chrono::steady_clock;

/// Times one round trip into `store` from construction to destruction; fail() marks it failed.
class RoundTrip {
public:
    explicit RoundTrip(Store &store)
        : m_store(store)
        , m_start(Steady::now())
    {
    }
    ~RoundTrip()
    {
        m_store.latency.observeNs(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - m_start).count());
    }
    RoundTrip(const RoundTrip &) = delete;
    RoundTrip &operator=(const RoundTrip &) = delete;
    void fail() { m_store.failures.add(); }

private:
    Store &m_store;
    Steady::time_point m_start;
};

/// The families of the counters above.
void collectHooks(Exposition &out);

} // namespace Metrics
