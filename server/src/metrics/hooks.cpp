/*
 * Turns the process-wide counters into text exposition when a scrape asks for it. collectHooks
 * writes the front's counters, hands over to collectCaches for the look-up caches and to
 * collectStore once per store, and ends with the replay counters. The values are read one by one
 * while other threads go on counting, so a scrape is not a snapshot of a single instant.
 */
#include "hooks.h"

namespace Metrics {

// The result becomes the `reason` label. The switch has no default, so a compiler that checks enum
// switches can point at a new Cut left without a name.
const char *cutName(Cut cut)
{
    switch (cut) {
    case Cut::MaxConnections:
        return "max_connections";
    case Cut::MaxPerAddress:
        return "max_per_address";
    case Cut::Shed:
        return "shed";
    case Cut::HeaderTimeout:
        return "header_timeout";
    case Cut::IdleTimeout:
        return "idle_timeout";
    case Cut::BodyTimeout:
        return "body_timeout";
    case Cut::WriteTimeout:
        return "write_timeout";
    case Cut::HeaderSize:
        return "header_size";
    case Cut::BodySize:
        return "body_size";
    case Cut::Count:
        break;
    }
    return "other";
}

namespace {

void collectCaches(Exposition &out)
{
    using T = Exposition::Type;
    // Pointers, so that the live counters are read rather than copied. The list is walked once per
    // family because a family's samples must stay together under its HELP and TYPE.
    const std::pair<const char *, const Cache *> all[] { { "token", &caches.tokens },
        { "poll", &caches.polls }, { "lobby_rows", &caches.lobbyRows } };
    out.family("velunor_cache_hits_total", "Look-ups answered from a cache.", T::Counter);
    for (const auto &[name, cache] : all)
        out.sample("velunor_cache_hits_total", Exposition::label("cache", name),
            double(cache->hits.value()));
    out.family("velunor_cache_misses_total", "Look-ups a cache could not answer.", T::Counter);
    for (const auto &[name, cache] : all)
        out.sample("velunor_cache_misses_total", Exposition::label("cache", name),
            double(cache->misses.value()));
}

void collectStore(Exposition &out, const char *name, const char *what, const Store &store)
{
    // `name` goes into the metric names and `what` into the help text: "redis" gives
    // velunor_redis_round_trip_seconds.
    const std::string base = std::string("velunor_") + name;
    out.family(base + "_round_trip_seconds",
        std::string("Round trips to ") + what + ", statement or pipeline, and their duration.",
        Exposition::Type::Histogram);
    out.histogram(base + "_round_trip_seconds", {}, store.latency);
    // RoundTrip records its duration even after fail(), so a failed trip counts both here and in
    // the histogram above.
    out.family(base + "_failures_total", std::string("Round trips to ") + what + " that failed.",
        Exposition::Type::Counter);
    out.sample(base + "_failures_total", {}, double(store.failures.value()));
}

} // namespace

void collectHooks(Exposition &out)
{
    using T = Exposition::Type;
    out.family("velunor_connections_accepted_total", "Connections the front took in.", T::Counter);
    out.sample("velunor_connections_accepted_total", {}, double(front.accepted.value()));
    out.family("velunor_requests_in_flight",
        "Requests handed to the service and not yet answered, on every pool.", T::Gauge);
    // Answered first: read the other way round, an answer between the reads could show -1.
    const std::uint64_t answered = front.answered.value();
    // The subtraction is done on unsigned integers before the cast: 12 handed and 10 answered show
    // 2.
    out.sample("velunor_requests_in_flight", {}, double(front.handed.value() - answered));
    out.family("velunor_connections_cut_total",
        "Connections refused or closed by one of the front's limits.", T::Counter);
    // The index is the same size_t(Cut) that Front::cut() counts under. A limit that has cut
    // nothing yet still shows, with 0.
    for (size_t i = 0; i < front.cuts.size(); ++i)
        out.sample("velunor_connections_cut_total", Exposition::label("reason", cutName(Cut(i))),
            double(front.cuts[i].value()));
    collectCaches(out);
    collectStore(out, "database", "the database", database);
    collectStore(out, "redis", "Redis", redis);
    out.family("velunor_replay_hits_total",
        "Resent writes answered with their first answer instead of running again.", T::Counter);
    out.sample("velunor_replay_hits_total", Exposition::label("store", "memory"),
        double(replays.memoryHits.value()));
    out.sample("velunor_replay_hits_total", Exposition::label("store", "table"),
        double(replays.tableHits.value()));
}

} // namespace Metrics
