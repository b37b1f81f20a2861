/*
 * Holds the shared state in Redis under one key prefix, with wall-clock times as values. A
 * sighting is stored twice: in a key per member, which answers questions about one member, and in
 * the sorted set "present", which gives the ordered list and the sweep. Locally there is just a
 * map of recent writes, which spares Redis repeated heartbeats. Where processes could race, a
 * single Redis command or script decides.
 */
#include "redislivestate.h"

#include "app/clock.h"

#include <sodium.h>

namespace {

// Keys outlive the timeouts: the times they hold decide, expiry only clears them away.
constexpr qint64 KeyLifeMs = 2 * LiveState::TimeoutMs;
constexpr qint64 DuoStartLifeSeconds = 24 * 3600;

// Admits a sign-in attempt atomically under LoginLimiter's rules, or returns the wait.
constexpr char AdmitScript[] = R"(
local now = tonumber(ARGV[1])
local window = tonumber(ARGV[2])
local first = tonumber(ARGV[5])
local function recent(key)
  redis.call('ZREMRANGEBYSCORE', key, '-inf', now - window)
  local n = redis.call('ZCARD', key)
  if n == 0 then return 0, 0 end
  return n, tonumber(redis.call('ZRANGE', key, -1, -1, 'WITHSCORES')[2])
end
local function wait(n, last, free)
  if n < free then return 0 end
  local delay = math.min(first * 2 ^ math.min(n - free, 20), window)
  return math.max(0, last + delay - now)
end
local na, la = recent(KEYS[1])
local np, lp = recent(KEYS[2])
local w = wait(na, la, tonumber(ARGV[3]))
if na > 0 then w = math.max(w, wait(np, lp, tonumber(ARGV[4]))) end
if w > 0 then return w end
for i = 1, 2 do
  redis.call('ZADD', KEYS[i], now, ARGV[6])
  redis.call('PEXPIRE', KEYS[i], window)
end
return 0
)";

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

} // namespace

RedisLiveState::RedisLiveState(const Clock &clock, const QString &address, const QByteArray &prefix)
    : m_clock(clock)
    , m_prefix(prefix)
    , m_link(address)
{
}

qint64 RedisLiveState::now() const
{
    // Processes compare each other's times, and their steady clocks have no common origin.
    return m_clock.now().toMSecsSinceEpoch();
}

QByteArray RedisLiveState::key(const char *kind, const QByteArray &id) const
{
    return m_prefix + kind + ':' + id;
}

// Empty when the key is missing or has expired; otherwise the stored text, already read as a
// number by the link.
std::optional<qint64> RedisLiveState::stamp(const QByteArray &k) const
{
    const RedisValue v = m_link.command({ "GET", k });
    if (v.nil)
        return std::nullopt;
    return v.integer;
}

void RedisLiveState::touch(qint64 member)
{
    const qint64 at = now();
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_written.find(member);
        // A recent write by this process makes another needless, so WriteEveryMs must stay well
        // under TimeoutMs or members would seem to leave between writes. If the wall clock has
        // stepped back, `at` is below the stored time and the write goes ahead.
        if (it != m_written.end() && at >= *it && at - *it < WriteEveryMs)
            return;
        // Forgetting the write times costs at most an early write per member, and it bounds the
        // map.
        if (m_written.size() > 200'000)
            m_written.clear();
        m_written.insert(member, at);
    }
    m_link.pipeline({ { "SET", key("p", member), num(at), "PX", num(KeyLifeMs) },
        { "ZADD", m_prefix + "present", num(at), num(member) } });
}

void RedisLiveState::touchDuo(qint64 member)
{
    touch(member);
    // The duo beat is written on every call, even when `touch` skips its own write.
    m_link.command({ "SET", key("d", member), num(now()), "PX", num(KeyLifeMs) });
}

void RedisLiveState::forget(qint64 member)
{
    {
        QMutexLocker lock(&m_mutex);
        // Otherwise a member who returns at once would have his first `touch` skipped and stay
        // absent.
        m_written.remove(member);
    }
    m_link.pipeline({ { "DEL", key("p", member), key("d", member) },
        { "ZREM", m_prefix + "present", num(member) } });
}

bool RedisLiveState::isPresent(qint64 member) const
{
    const auto seen = stamp(key("p", member));
    // The key lives 20 seconds but counts for 10: a sighting 12 seconds old can still be read, yet
    // the member is absent.
    return seen && now() - *seen <= TimeoutMs;
}

bool RedisLiveState::inDuoRecently(qint64 member) const
{
    const auto beat = stamp(key("d", member));
    return beat && now() - *beat <= DuoTimeoutMs;
}

qint64 RedisLiveState::lastDuoBeat(qint64 member) const
{
    return stamp(key("d", member)).value_or(-1);
}

QList<qint64> RedisLiveState::presentMembers() const
{
    // The lower bound is inclusive: at 50,000 a member seen at 40,000 is still listed. `sweep`
    // uses an exclusive bound, so it leaves him and takes one seen at 39,999.
    const RedisValue v = m_link.command(
        { "ZREVRANGEBYSCORE", m_prefix + "present", "+inf", num(now() - TimeoutMs) });
    QList<qint64> members;
    members.reserve(v.items.size());
    for (const RedisValue &item : v.items)
        members.append(item.integer);
    return members;
}

QList<qint64> RedisLiveState::sweep()
{
    const QByteArray set = m_prefix + "present";
    // At most 1000 members are handled per call; the rest wait for the next sweep.
    const RedisValue old = m_link.command(
        { "ZRANGEBYSCORE", set, "-inf", '(' + num(now() - TimeoutMs), "LIMIT", "0", "1000" });
    if (old.items.isEmpty())
        return {};
    QList<QList<QByteArray>> removals;
    for (const RedisValue &item : old.items)
        removals.append({ "ZREM", set, item.text });
    const QList<RedisValue> removed = m_link.pipeline(removals);
    // Whoever removes a member from the set is the one process that clears up after him.
    QList<qint64> gone;
    for (qsizetype i = 0; i < removed.size(); ++i) {
        if (removed[i].integer == 1)
            gone.append(old.items[i].integer);
    }
    // A member who comes back must be written at once, not held back by his former write time.
    QMutexLocker lock(&m_mutex);
    for (qint64 member : std::as_const(gone))
        m_written.remove(member);
    return gone;
}

qint64 RedisLiveState::duoStartedAt(qint64 duo)
{
    const qint64 at = now();
    // NX with GET stores the time if there is none and returns the former value, in one step, so
    // processes asking together agree on the start. Nil means that `at` was stored. Later calls do
    // not renew the expiry, which runs from the first one.
    const RedisValue before = m_link.command(
        { "SET", key("ds", duo), num(at), "NX", "GET", "EX", num(DuoStartLifeSeconds) });
    return before.nil ? at : before.integer;
}

void RedisLiveState::forgetDuo(qint64 duo)
{
    m_link.command({ "DEL", key("ds", duo) });
}

void RedisLiveState::revoke(const QByteArray &digest, qint64 ttlSeconds)
{
    // Redis rejects an expiry of zero or less, so a token about to lapse is still revoked for one
    // second.
    m_link.command({ "SET", key("rv", digest), "1", "EX", num(std::max<qint64>(1, ttlSeconds)) });
}

bool RedisLiveState::isRevoked(const QByteArray &digest) const
{
    return m_link.command({ "EXISTS", key("rv", digest) }).integer == 1;
}

std::optional<LoginLimiter::Attempt> RedisLiveState::admitSignIn(
    const QString &pseudoKey, const QString &address, qint64 *retryAfterMs)
{
    // The random tag names this attempt in both sorted sets. Two attempts in the same millisecond
    // stay separate entries, and a success can remove exactly its own.
    QByteArray tag(16, Qt::Uninitialized);
    randombytes_buf(tag.data(), size_t(tag.size()));
    tag = tag.toHex();
    const qint64 at = now();
    // The arguments follow the order of the script's ARGV. Past the free count the wait doubles:
    // with a first delay of 1000 ms and 5 free attempts, 7 recent ones require 4000 ms since the
    // last, capped at the window. The pseudo's count matters once the address itself has a recent
    // attempt. A refused attempt is not recorded, so asking again does not lengthen the wait.
    const RedisValue wait = m_link.command(
        { "EVAL", AdmitScript, "2", key("la", address.toUtf8()), key("lp", pseudoKey.toUtf8()),
            num(at), num(LoginLimiter::WindowMs), num(LoginLimiter::FreePerAddress),
            num(LoginLimiter::FreePerPseudo), num(LoginLimiter::FirstDelayMs), tag });
    if (wait.integer > 0) {
        *retryAfterMs = wait.integer;
        return std::nullopt;
    }
    return LoginLimiter::Attempt { pseudoKey, address, at, tag };
}

void RedisLiveState::signInSucceeded(const LoginLimiter::Attempt &attempt)
{
    // Just this attempt is taken back; earlier failures keep counting until they leave the window.
    m_link.pipeline({ { "ZREM", key("la", attempt.address.toUtf8()), attempt.tag },
        { "ZREM", key("lp", attempt.pseudoKey.toUtf8()), attempt.tag } });
}
