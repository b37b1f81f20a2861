#include "replays.h"

#include "core/clock.h"
#include "core/httpfront.h"
#include "core/reply.h"
#include "core/services.h"
#include "metrics/hooks.h"
#include "replaytable.h"
#include "storage/database.h"

#include <QLoggingCategory>
#include <QTimer>

#include <optional>
#include <sodium.h>

Q_LOGGING_CATEGORY(lcReplays, "velunor.replays", QtInfoMsg)

namespace {

constexpr qint64 PruneEveryMs = 60 * 1000;

// Its 503 status counts as transient, so a later resend may claim the request afresh.
const ReplayAnswer Unavailable { 503, "application/json; charset=utf-8",
    R"({"erreur":"reessayez"})" };

} // namespace

Replays::Replays(const Clock &clock, Limits limits, bool shared)
    : m_clock(clock)
    , m_limits(limits)
    , m_memory(clock, limits.memory)
    , m_shared(shared)
    , m_startedMs(clock.steadyMs())
{
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
}

void Replays::handle(
    Services &s, const ReplayId &id, const Respond &respond, const Apply &apply, bool answersAtOnce)
{
    ReplayAnswer first;
    const auto deliver = [respond](const ReplayAnswer &answer) { respond(answer.response()); };
    switch (m_memory.claim(id, s.context, deliver, &first)) {
    case ReplayMemory::Claim::Answered:
        qCDebug(lcReplays) << "resend answered with the first answer";
        Metrics::replays.memoryHits.add();
        return respond(first.response());
    case ReplayMemory::Claim::Waiting:
        qCDebug(lcReplays) << "resend waits for the first answer";
        Metrics::replays.memoryHits.add();
        return;
    case ReplayMemory::Claim::First:
        break;
    }
    const Respond recording = respond.observed(
        [this, s = &s, id](const QHttpServerResponse &r) { record(*s, id, ReplayAnswer::of(r)); });
    maybePrune(s);
    bool mine = true;
    try {
        if (m_shared)
            mine = ReplayTable::reserve(s.db, id, tableTimes());
        else if (const auto kept = keptBeforeStart(s, id)) {
            qCDebug(lcReplays) << "resend answered from the table";
            Metrics::replays.tableHits.add();
            m_memory.complete(id.digest, *kept);
            return respond(kept->response());
        }
    } catch (const StorageError &) {
        m_memory.complete(id.digest, Unavailable);
        return respond(Unavailable.response());
    }
    const auto run = [this, s = &s, id, respond, apply, recording, answersAtOnce] {
        if (answersAtOnce)
            return applyWithAnswer(*s, id, respond, apply);
        // A slow operation answers later: the writes of its last part commit with the answer.
        apply(recording.finishedBy([this, s, id, respond](const Respond::Work &work) {
            commitWithAnswer(*s, id, respond, [&] { return std::optional(work()); });
        }));
    };
    if (mine)
        return run();
    // Another process runs it; if that process dies first, this one runs it.
    await(&s, id, respond, run, 0);
}

// Memory holds every answer this process gave; the table may also hold answers given before it
// started (SQLite), up to their expiry.
std::optional<ReplayAnswer> Replays::keptBeforeStart(Services &s, const ReplayId &id) const
{
    if (m_clock.steadyMs() - m_startedMs >= m_limits.memory.ttlMs)
        return std::nullopt;
    ReplayAnswer answer;
    if (ReplayTable::lookup(s.db, id, tableTimes(), &answer) != ReplayTable::State::Answered
        || answer.transient())
        return std::nullopt;
    return answer;
}

// A process that dies after a write commits but before its answer does would leave a row that
// another process takes over and runs again: the write and its answer commit together, or
// neither does and the resend runs it once.
void Replays::applyWithAnswer(
    Services &s, const ReplayId &id, const Respond &respond, const Apply &apply)
{
    commitWithAnswer(s, id, respond, [&] {
        std::optional<QHttpServerResponse> response;
        apply(Respond([&response](QHttpServerResponse &&r) { response.emplace(std::move(r)); }));
        return response;
    });
}

void Replays::commitWithAnswer(
    Services &s, const ReplayId &id, const Respond &respond, const Work &work)
{
    std::optional<QHttpServerResponse> response;
    std::optional<ReplayAnswer> answer;
    try {
        s.db.transaction([&] {
            response = work();
            if (response)
                answer = ReplayAnswer::of(*response);
            // A failed write may have changed part of what it meant to: none of it stays.
            if (!answer || answer->status >= 500)
                throw StorageError("write not applied");
            keep(s, id, *answer);
        });
    } catch (const StorageError &) {
        if (!answer || answer->status < 500)
            response.emplace(Reply::error(QHttpServerResponse::StatusCode::InternalServerError,
                QStringLiteral("stockage indisponible")));
        answer = ReplayAnswer::of(*response);
        record(s, id, *answer);
        return respond(std::move(*response));
    }
    m_memory.complete(id.digest, *answer);
    respond(std::move(*response));
}

ReplayTable::Times Replays::tableTimes() const
{
    const auto &m = m_limits.memory;
    return { nowMs(), m.ttlMs, m.stuckMs, m_owner };
}

void Replays::keep(Services &s, const ReplayId &id, const ReplayAnswer &answer)
{
    if (m_shared)
        ReplayTable::store(s.db, id, answer);
    else
        ReplayTable::keep(s.db, id, answer, nowMs());
}

void Replays::record(Services &s, const ReplayId &id, const ReplayAnswer &answer)
{
    m_memory.complete(id.digest, answer);
    if (!m_shared && answer.transient())
        return; // nothing reserved it, nothing to keep
    try {
        keep(s, id, answer);
    } catch (const StorageError &) {
        // Shared: the row stays pending, resends on other processes give up after their wait.
        qCWarning(lcReplays) << "first answer not kept";
    }
}

void Replays::await(Services *s, const ReplayId &id, const Respond &respond,
    const std::function<void()> &takeOver, int polls)
{
    ReplayAnswer answer;
    auto state = ReplayTable::State::Missing;
    bool mine = false;
    try {
        state = ReplayTable::lookup(s->db, id, tableTimes(), &answer);
        if (state == ReplayTable::State::Pending)
            mine = ReplayTable::reserve(s->db, id, tableTimes());
    } catch (const StorageError &) {
    }
    if (mine) {
        qCInfo(lcReplays) << "a resend taken over from a process that is gone";
        return takeOver();
    }
    if (state == ReplayTable::State::Pending && polls < m_limits.polls) {
        QTimer::singleShot(m_limits.pollMs, s->context, [this, s, id, respond, takeOver, polls] {
            await(s, id, respond, takeOver, polls + 1);
        });
        return;
    }
    if (state == ReplayTable::State::Answered) {
        qCDebug(lcReplays) << "resend answered from the shared table";
        Metrics::replays.tableHits.add();
    } else
        answer = Unavailable;
    m_memory.complete(id.digest, answer);
    respond(answer.response());
}

qint64 Replays::nowMs() const
{
    return m_clock.now().toMSecsSinceEpoch();
}

void Replays::maybePrune(Services &s)
{
    const qint64 now = nowMs();
    qint64 due = m_nextPrune.load();
    if (now < due || !m_nextPrune.compare_exchange_strong(due, now + PruneEveryMs))
        return;
    const auto &m = m_limits.memory;
    try {
        ReplayTable::prune(s.db, { now, m.ttlMs, m.stuckMs, m_owner });
        ReplayTable::drop(s.db, m_memory.takeDropped());
    } catch (const StorageError &) {
        qCWarning(lcReplays) << "old answers not pruned"; // they go at a later round
    }
}

void Replays::forget(Database &db, qint64 member)
{
    // Sign-ins and registrations answer with the member's record, which names him.
    const QByteArray named = "\"indice\":\"" + QByteArray::number(member) + '"';
    ReplayTable::drop(db,
        m_memory.forget(member, [&named](const QByteArray &body) { return body.contains(named); }));
}
