#pragma once

#include <atomic>

/// Whether the process still takes new work. The health answers read it; a stop request sets it
/// first, so that the balancer moves members elsewhere before the listener closes.
class Readiness {
public:
    void beginDrain() { m_draining.store(true, std::memory_order_relaxed); }
    bool draining() const { return m_draining.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_draining { false };
};
