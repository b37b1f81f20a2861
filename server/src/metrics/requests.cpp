/*
 * Keeps one histogram per operation and status slot, and derives both the request counts and the
 * durations from it. record() finds the slot through slotOf and observes the time; collect() walks
 * the same table and labels each series with its operation, result and status.
 */
#include "requests.h"

#include <algorithm>

// One flat table, a row of Slots histograms per operation: operation 2, slot 3 is at 2 * 15 + 3 =
// 33. It is sized from m_operations, which is declared first and so already filled, as the
// parameter has been moved from.
RequestMetrics::RequestMetrics(std::vector<std::string> operations)
    : m_operations(std::move(operations))
    , m_series(std::make_unique<Histogram[]>(m_operations.size() * Slots))
{
}

size_t RequestMetrics::slotOf(int status)
{
    // A status not in the list gives end(), hence index 14, the "other" slot.
    const auto *it = std::find(Statuses.begin(), Statuses.end(), status);
    return size_t(it - Statuses.begin());
}

// Refused: the request was not served (the member's, or the server said not now); failed: the
// server could not serve it.
const char *RequestMetrics::resultOf(int status)
{
    if (status < 400)
        return "answered";
    // 503 is left out on purpose of this test: it is the server's "not now", a refusal.
    if (status == 500 || status == 502 || status == 504)
        return "failed";
    return "refused";
}

// `op` is not checked here, unlike in record(), and must be a valid index. A status without a slot
// of its own gives the total of the whole "other" slot.
std::uint64_t RequestMetrics::count(size_t op, int status) const
{
    std::uint64_t total = 0;
    for (size_t slot = 0; slot < Slots; ++slot) {
        if (status == 0 || slot == slotOf(status))
            total += m_series[op * Slots + slot].count();
    }
    return total;
}

void RequestMetrics::collect(Exposition &out) const
{
    struct Series {
        std::string labels;
        const Histogram *histogram;
    };
    // Chosen once for both families, so that they show the same series even if a new status is
    // first seen meanwhile. The pointers hold because m_series is never reallocated.
    std::vector<Series> series;
    for (size_t op = 0; op < m_operations.size(); ++op) {
        for (size_t slot = 0; slot < Slots; ++slot) {
            const Histogram &h = m_series[op * Slots + slot];
            // Every operation shows its answered series from the start; the others once seen.
            if (slot != 0 && h.count() == 0)
                continue;
            const int status = slot < Statuses.size() ? Statuses[slot] : 0;
            const std::string code = status ? std::to_string(status) : std::string("other");
            series.push_back({ Exposition::label("operation", m_operations[op]) + ','
                    + Exposition::label("result", status ? resultOf(status) : "refused") + ','
                    + Exposition::label("status", code),
                &h });
        }
    }
    out.family("velunor_requests_total", "Requests answered, by operation and answer.",
        Exposition::Type::Counter);
    for (const Series &s : series)
        out.sample("velunor_requests_total", s.labels, double(s.histogram->count()));
    out.family("velunor_request_duration_seconds",
        "Time from a request's hand-over to its answer, by operation and answer.",
        Exposition::Type::Histogram);
    for (const Series &s : series)
        out.histogram("velunor_request_duration_seconds", s.labels, *s.histogram);
}
