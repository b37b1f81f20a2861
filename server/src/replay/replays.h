#pragma once

#include "replaymemory.h"
#include "replaytable.h"

#include <QHttpServerResponse>

#include <atomic>
#include <functional>
#include <optional>

class Clock;
class Database;
class Respond;
struct Services;

/// Answers a resent request that writes with the first answer instead of running it twice.
/// In memory for the resends this process sees, and in the table, in the write's own
/// transaction, for those after a restart; with `shared` (PostgreSQL) the table also decides
/// which process runs a request, and the others read its answer from there.
class Replays {
public:
    struct Limits {
        ReplayMemory::Limits memory;
        int pollMs = 20; ///< how often a resend waiting on another process looks again
        int polls = 500;
    };
    Replays(const Clock &clock, Limits limits, bool shared);

    using Apply = std::function<void(const Respond &)>;
    /// Calls `apply` with an answer channel that records, when this is the first request with
    /// `id`; otherwise answers `respond` with the first's answer, now or when it comes.
    /// A write and its answer commit together: `answersAtOnce`, all that `apply` does;
    /// otherwise (it answers later) the work it hands to Respond::finish.
    void handle(Services &s, const ReplayId &id, const Respond &respond, const Apply &apply,
        bool answersAtOnce);
    /// The key of the lock this process holds while it lives (shared table only), so that
    /// the others can take over what it reserved when it dies.
    void setOwner(qint32 owner) { m_owner = owner; }
    /// Forgets the member's answers that this process kept, in memory and in the table, and the
    /// answers before sign-in that name him.
    void forget(Database &db, qint64 member);
    /// First answers kept in memory now.
    qsizetype entries() const { return m_memory.size(); }

private:
    void applyWithAnswer(
        Services &s, const ReplayId &id, const Respond &respond, const Apply &apply);
    using Work = std::function<std::optional<QHttpServerResponse>()>;
    void commitWithAnswer(
        Services &s, const ReplayId &id, const Respond &respond, const Work &work);
    std::optional<ReplayAnswer> keptBeforeStart(Services &s, const ReplayId &id) const;
    void keep(Services &s, const ReplayId &id, const ReplayAnswer &answer);
    void record(Services &s, const ReplayId &id, const ReplayAnswer &answer);
    void await(Services *s, const ReplayId &id, const Respond &respond,
        const std::function<void()> &takeOver, int polls);
    qint64 nowMs() const;
    ReplayTable::Times tableTimes() const;
    void maybePrune(Services &s);

    const Clock &m_clock;
    Limits m_limits;
    ReplayMemory m_memory;
    bool m_shared;
    qint64 m_startedMs;
    qint32 m_owner = 0;
    std::atomic<qint64> m_nextPrune = 0;
};
