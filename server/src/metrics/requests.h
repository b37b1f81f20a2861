#pragma once

#include "registry.h"

#include <memory>
#include <string>
#include <vector>

/// Requests per operation and answer: a count and a latency histogram for each (operation,
/// status) pair, allocated once for the operations the server registers.
class RequestMetrics {
public:
    /// The statuses that get a series of their own; any other counts under "other".
    static constexpr std::array<int, 14> Statuses { 200, 400, 401, 403, 404, 405, 409, 413, 422,
        429, 500, 502, 503, 504 };

    explicit RequestMetrics(std::vector<std::string> operations);
    /// One answered request of operation `op` (its index among those given).
    void record(size_t op, int status, std::int64_t ns)
    {
        if (op < m_operations.size())
            m_series[op * Slots + slotOf(status)].observeNs(ns);
    }
    /// Requests of `op` with `status` so far (all when `status` is 0).
    std::uint64_t count(size_t op, int status = 0) const;
    void collect(Exposition &out) const;

private:
    static constexpr size_t Slots = Statuses.size() + 1;
    static size_t slotOf(int status);
    static const char *resultOf(int status);

    std::vector<std::string> m_operations;
    std::unique_ptr<Histogram[]> m_series;
};
