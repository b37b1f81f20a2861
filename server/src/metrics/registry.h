#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace MetricShards {
/// Each counter is split in this many parts, each on its own cache line: the serving threads
/// bump their own part, so that counting costs no line bouncing between them.
constexpr size_t Count = 8;
/// The calling thread's part, handed out in turn as threads first count.
inline size_t mine()
{
    static std::atomic<size_t> next = 0;
    thread_local const size_t slot = next.fetch_add(1, std::memory_order_relaxed) % Count;
    return slot;
}
} // namespace MetricShards

/// A count that only rises; one relaxed atomic add per event on the thread's own part, no lock.
class Counter {
public:
    void add(std::uint64_t n = 1)
    {
        m_parts[MetricShards::mine()].value.fetch_add(n, std::memory_order_relaxed);
    }
    std::uint64_t value() const
    {
        std::uint64_t total = 0;
        for (const Part &part : m_parts)
            total += part.value.load(std::memory_order_relaxed);
        return total;
    }

private:
    struct alignas(64) Part {
        std::atomic<std::uint64_t> value = 0;
    };
    std::array<Part, MetricShards::Count> m_parts {};
};

/// A latency histogram with fixed buckets, from 100 µs to 10 s, as atomics: observing costs a
/// short scan of the bounds and two relaxed adds on the thread's own part.
class Histogram {
public:
    static constexpr std::array<std::int64_t, 15> BoundsNs { 100'000, 250'000, 500'000, 1'000'000,
        2'500'000, 5'000'000, 10'000'000, 25'000'000, 50'000'000, 100'000'000, 250'000'000,
        500'000'000, 1'000'000'000, 2'500'000'000, 10'000'000'000 };

    void observeNs(std::int64_t ns)
    {
        size_t i = 0;
        while (i < BoundsNs.size() && ns > BoundsNs[i])
            ++i;
        Part &part = m_parts[MetricShards::mine()];
        part.buckets[i].fetch_add(1, std::memory_order_relaxed);
        part.sumNs.fetch_add(
            std::uint64_t(std::max<std::int64_t>(ns, 0)), std::memory_order_relaxed);
    }
    /// Observations at most BoundsNs[i] (i == BoundsNs.size(): all of them).
    std::uint64_t cumulative(size_t i) const;
    std::uint64_t count() const { return cumulative(BoundsNs.size()); }
    double sumSeconds() const;

private:
    struct alignas(64) Part {
        std::array<std::atomic<std::uint64_t>, BoundsNs.size() + 1> buckets {};
        std::atomic<std::uint64_t> sumNs = 0;
    };
    std::array<Part, MetricShards::Count> m_parts {};
};

/// Writes the text exposition format: a family's HELP and TYPE, then its samples.
class Exposition {
public:
    enum class Type { Counter, Gauge, Histogram };
    void family(std::string_view name, std::string_view help, Type type);
    /// `labels` as `key="value",…` without braces (see label()); empty for none.
    void sample(std::string_view name, std::string_view labels, double value);
    void histogram(std::string_view name, std::string_view labels, const Histogram &h);
    /// `key="value"` with the value escaped as the format wants.
    static std::string label(std::string_view key, std::string_view value);
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
};

/// The collectors of one process, each writing its families when scraped.
class Registry {
public:
    using Collect = std::function<void(Exposition &)>;
    void add(Collect collect) { m_collectors.push_back(std::move(collect)); }
    std::string render() const;

private:
    std::vector<Collect> m_collectors;
};
