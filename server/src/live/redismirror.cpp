/*
 * Answers presence, duo beat and revocation lookups from memory, while a background thread
 * exchanges the same data with Redis. Marks change the maps at once and queue for the next round,
 * which takes the queue, sends it in one pipeline and, every third round, replaces the maps with
 * what Redis returns. One mutex guards the state the threads share and is not held during calls to
 * Redis. Revocations take a separate path: loaded at start, added as they are told, and loaded
 * again before listening resumes.
 */
#include "redismirror.h"

#include "livestate.h"
#include "storage/database.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr qint64 KeyLifeMs = 2 * LiveState::TimeoutMs;
// The lobby and the duo beats are read back every this many rounds.
constexpr int ReadEvery = 3;
// Revocations are read again this far back, for the writers' clocks and the rounds in flight.
constexpr qint64 RevocationOverlapMs = 5000;

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

// Reads a WITHSCORES reply, where members and scores alternate: 7, 1000, 9, 900 gives {7: 1000, 9:
// 900}. The hash loses the reply's order, so `order` collects the members, here 7 then 9.
QHash<qint64, qint64> scores(const RedisValue &v, QList<qint64> *order = nullptr)
{
    QHash<qint64, qint64> out;
    out.reserve(v.items.size() / 2);
    for (qsizetype i = 0; i + 1 < v.items.size(); i += 2) {
        const qint64 member = v.items[i].integer;
        out.insert(member, v.items[i + 1].integer);
        if (order)
            order->append(member);
    }
    return out;
}

} // namespace

RedisMirror::RedisMirror(RedisLink &link, const QByteArray &prefix, Now now)
    : m_link(link)
    , m_prefix(prefix)
    , m_now(std::move(now))
{
}

RedisMirror::~RedisMirror()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void RedisMirror::start()
{
    // Loaded on the caller's thread before the rounds begin: if it throws, the thread is not
    // started.
    loadRevocations(0);
    m_thread = std::thread([this] { run(); });
}

QByteArray RedisMirror::key(const char *kind, qint64 id) const
{
    return m_prefix + kind + ':' + num(id);
}

void RedisMirror::mark(qint64 member, qint64 at, bool duo)
{
    QMutexLocker lock(&m_mutex);
    qint64 &seen = m_seen[member];
    seen = std::max(seen, at);
    qint64 &recent = m_recent[member];
    recent = std::max(recent, at);
    if (duo) {
        qint64 &beat = m_duo[member];
        beat = std::max(beat, at);
        m_pendingDuo.insert(member, at);
    }
    // One write a second per member at most, whatever his heartbeat rate.
    auto it = m_written.find(member);
    // With a write noted at 5000, a mark at 5400 stops here and one at 6000 goes on. A time before
    // the noted one also goes on, so a clock set back does not hold up the writes.
    if (it != m_written.end() && at >= *it && at - *it < 1000)
        return;
    if (m_written.size() > 200'000)
        m_written.clear();
    m_written.insert(member, at);
    m_pending.insert(member, at);
}

void RedisMirror::drop(qint64 member)
{
    QMutexLocker lock(&m_mutex);
    m_pending.remove(member);
    m_pendingDuo.remove(member);
    m_written.remove(member);
    m_recent.remove(member);
    m_seen.remove(member);
    m_duo.remove(member);
    m_order.removeAll(member);
}

void RedisMirror::revoked(const QByteArray &digest, qint64 until)
{
    QMutexLocker lock(&m_mutex);
    m_revoked.insert(digest, until);
}

qint64 RedisMirror::seen(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    return m_seen.value(member, -1);
}

qint64 RedisMirror::duoBeat(qint64 member) const
{
    QMutexLocker lock(&m_mutex);
    return m_duo.value(member, -1);
}

QList<qint64> RedisMirror::present(qint64 since) const
{
    QMutexLocker lock(&m_mutex);
    QList<qint64> out;
    out.reserve(m_seen.size());
    // Marked here since the last read first, the most recent first, then the order Redis gave.
    QList<std::pair<qint64, qint64>> recent;
    for (auto it = m_recent.cbegin(); it != m_recent.cend(); ++it) {
        if (*it >= since)
            recent.append({ *it, it.key() });
    }
    std::sort(recent.begin(), recent.end(), std::greater<>());
    QSet<qint64> listed;
    listed.reserve(recent.size());
    for (const auto &[at, member] : std::as_const(recent)) {
        out.append(member);
        listed.insert(member);
    }
    // With 9 marked here at 950 and 7 at 900, and 9, 8, 7 in the order from Redis, the result is
    // 9, 7, 8: `listed` keeps 9 and 7 from appearing twice.
    for (qint64 member : m_order) {
        if (m_seen.value(member, -1) >= since && !listed.contains(member))
            out.append(member);
    }
    return out;
}

void RedisMirror::listening(bool on)
{
    if (!on) {
        QMutexLocker lock(&m_mutex);
        // Known up to now only if the time before was read back when it began to listen.
        if (m_listening)
            m_revokedUpTo = m_now();
        // After a loss at 20000 and a failed reload, a second loss at 30000 leaves m_revokedUpTo
        // at 20000, so the next reload starts from 15000 and covers the whole gap.
        m_listening = false;
        return;
    }
    qint64 since = 0;
    {
        QMutexLocker lock(&m_mutex);
        since = m_revokedUpTo - RevocationOverlapMs;
    }
    try {
        // Called without the lock, which it takes itself, and before m_listening is set: until the
        // gap is filled, isRevoked gives no answer.
        loadRevocations(since);
    } catch (const StorageError &) {
        return; // Redis is asked for each token until the next time
    }
    QMutexLocker lock(&m_mutex);
    m_listening = true;
}

std::optional<bool> RedisMirror::isRevoked(const QByteArray &digest) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_listening)
        return std::nullopt;
    // An unknown digest counts as revoked until 0, thus not revoked; a known one stops being
    // revoked at `until` itself.
    return m_revoked.value(digest, 0) > m_now();
}

void RedisMirror::run()
{
    using namespace std::chrono;
    for (int n = 0; !m_stop; ++n) {
        std::this_thread::sleep_for(milliseconds(RefreshMs));
        try {
            round();
        } catch (const StorageError &) {
            // Marks taken stay pending; the mirror grows stale, and revocations are then
            // asked of Redis directly.
        }
    }
}

void RedisMirror::round()
{
    static thread_local int count = 0;
    // Rounds 0, 3 and 6 read. A failed round counts too, so a failed read is tried again three
    // rounds later.
    const bool read = count++ % ReadEvery == 0;
    QHash<qint64, qint64> pending, pendingDuo, recent;
    {
        QMutexLocker lock(&m_mutex);
        pending.swap(m_pending);
        pendingDuo.swap(m_pendingDuo);
        if (read)
            recent = m_recent;
    }
    const qint64 now = m_now();
    QList<QList<QByteArray>> commands;
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        commands.append({ "SET", key("p", it.key()), num(*it), "PX", num(KeyLifeMs) });
        commands.append({ "ZADD", m_prefix + "present", num(*it), num(it.key()) });
    }
    for (auto it = pendingDuo.cbegin(); it != pendingDuo.cend(); ++it)
        commands.append({ "ZADD", m_prefix + "duos", num(*it), num(it.key()) });
    // Index of the first answer that is not a write's: two presence marks and one duo beat make 5
    // writes, so the trim answers at 5, the lobby at 6 and the duos at 7.
    const qsizetype writes = commands.size();
    if (read) {
        commands.append({ "ZREMRANGEBYSCORE", m_prefix + "duos", "-inf", num(now - KeyLifeMs) });
        commands.append({ "ZREVRANGEBYSCORE", m_prefix + "present", "+inf",
            num(now - LiveState::TimeoutMs), "WITHSCORES" });
        commands.append(
            { "ZRANGEBYSCORE", m_prefix + "duos", num(now - KeyLifeMs), "+inf", "WITHSCORES" });
    }
    QList<RedisValue> answers;
    try {
        answers = m_link.pipeline(commands);
    } catch (const StorageError &) {
        QMutexLocker lock(&m_mutex);
        m_pending.insert(pending);
        m_pendingDuo.insert(pendingDuo);
        throw;
    }
    QList<qint64> order;
    QHash<qint64, qint64> seen, duo;
    if (read) {
        seen = scores(answers[writes + 1], &order);
        duo = scores(answers[writes + 2]);
    }
    QMutexLocker lock(&m_mutex);
    if (read) {
        // What was marked here while the round ran is newer than what Redis gave.
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            seen[it.key()] = std::max(seen.value(it.key()), *it);
        for (auto it = m_pendingDuo.cbegin(); it != m_pendingDuo.cend(); ++it)
            duo[it.key()] = std::max(duo.value(it.key()), *it);
        // The old containers end up in locals declared before the lock, so they are freed after it
        // is released.
        m_seen.swap(seen);
        m_duo.swap(duo);
        m_order.swap(order);
        // Marks written before this read are in the order now; later ones stay recent.
        m_recent.removeIf([&recent](auto it) { return recent.value(it.key(), -1) == it.value(); });
        if (m_revoked.size() > 100'000)
            m_revoked.removeIf([now](auto it) { return it.value() <= now; });
    }
}

void RedisMirror::loadRevocations(qint64 since)
{
    const RedisValue all
        = m_link.command({ "ZRANGEBYSCORE", m_prefix + "rvlog", num(since), "+inf" });
    QMutexLocker lock(&m_mutex);
    for (const RedisValue &entry : all.items) {
        // An entry is `digest:until`, split at the first colon; one with no colon or an empty
        // digest is skipped.
        const qsizetype colon = entry.text.indexOf(':');
        if (colon > 0)
            m_revoked.insert(entry.text.left(colon), entry.text.mid(colon + 1).toLongLong());
    }
    m_revokedUpTo = m_now();
}
