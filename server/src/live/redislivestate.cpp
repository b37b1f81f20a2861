/*
 * Implements the shared live state over one RedisLink and a RedisMirror fed through it. Heartbeats
 * and presence reads go to the mirror, while sweep, duo starts and sign-in counts go to Redis
 * directly, where single commands or a script settle races between processes. Revocations take
 * both ways: into the mirror at once, and to Redis as a key, a log entry and a message that the
 * watch hands to the other mirrors. check has to succeed first, since it starts the mirror and
 * creates the watch.
 */
#include "redislivestate.h"

#include "core/clock.h"
#include "rediswatch.h"
#include "storage/database.h"

#include <sodium.h>

namespace {

// The start of a duo that nobody forgets expires after a day instead of staying in Redis.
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

QByteArray revocationChannel(const QByteArray &prefix)
{
    return prefix + "revoked";
}

} // namespace

RedisLiveState::RedisLiveState(const Clock &clock, RedisEndpoint endpoint, const QByteArray &prefix)
    : m_clock(clock)
    , m_prefix(prefix)
    , m_link(std::move(endpoint))
    , m_mirror(m_link, prefix, [this] { return now(); })
{
}

RedisLiveState::~RedisLiveState() = default;

// Goes in steps: the link is tried first, then the mirror starts, and the watch comes last because
// its handlers call into the mirror. A failure in the first two returns false before any watch
// exists.
bool RedisLiveState::check(QString *error)
{
    if (!m_link.check(error))
        return false;
    try {
        m_mirror.start();
    } catch (const StorageError &e) {
        *error = e.what();
        return false;
    }
    m_revocations = std::make_unique<RedisWatch>(m_link.endpoint(), revocationChannel(m_prefix),
        RedisWatch::Handlers {
            [this](const QByteArray &message) {
                // A message is `digest:expiry`, the entry built by revokeIn. The split is at the
                // first colon, so a digest must not contain one; a message with no colon, or with
                // nothing before it, is ignored.
                const qsizetype colon = message.indexOf(':');
                if (colon > 0)
                    m_mirror.revoked(message.left(colon), message.mid(colon + 1).toLongLong());
            },
            [this] { m_mirror.listening(true); },
            [this] { m_mirror.listening(false); },
        });
    return true;
}

qint64 RedisLiveState::now() const
{
    return m_clock.now().toMSecsSinceEpoch();
}

// Builds names such as "x:p:7" from prefix "x:", kind "p" and id 7. The kind keeps the id spaces
// apart, so member 7 and duo 7 do not share a key.
QByteArray RedisLiveState::key(const char *kind, const QByteArray &id) const
{
    return m_prefix + kind + ':' + id;
}

void RedisLiveState::touch(qint64 member)
{
    m_mirror.mark(member, now(), false);
}

void RedisLiveState::touchDuo(qint64 member)
{
    m_mirror.mark(member, now(), true);
}

// Removes the member's own key and his places in both sorted sets in one round trip, so he is not
// left in a list that other processes read.
void RedisLiveState::forget(qint64 member)
{
    m_mirror.drop(member);
    m_link.pipeline({ { "DEL", key("p", member) }, { "ZREM", m_prefix + "present", num(member) },
        { "ZREM", m_prefix + "duos", num(member) } });
}

bool RedisLiveState::isPresent(qint64 member) const
{
    const qint64 seen = m_mirror.seen(member);
    // A negative time stands for no sighting. A member seen 20,000 ms ago is still present; at
    // 20,001 ms he is not.
    return seen >= 0 && now() - seen <= TimeoutMs;
}

bool RedisLiveState::inDuoRecently(qint64 member) const
{
    const qint64 beat = m_mirror.duoBeat(member);
    return beat >= 0 && now() - beat <= DuoTimeoutMs;
}

qint64 RedisLiveState::lastDuoBeat(qint64 member) const
{
    return m_mirror.duoBeat(member);
}

QList<qint64> RedisLiveState::presentMembers() const
{
    return m_mirror.present(now() - TimeoutMs);
}

// Finds members with an old score, then claims them one by one with ZREM. At most 1000 are handled
// in a call; the others keep their old score and are found by a later sweep.
QList<qint64> RedisLiveState::sweep()
{
    const QByteArray set = m_prefix + "present";
    // The '(' makes the upper bound exclusive, so a member exactly TimeoutMs old is left in, in
    // agreement with isPresent.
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
        // ZREM answers 1 only to the caller that really removed the entry. Answers keep the order
        // of the commands, so removed[i] belongs to old.items[i], whose id was parsed from its
        // text by the link.
        if (removed[i].integer == 1)
            gone.append(old.items[i].integer);
    }
    for (qint64 member : std::as_const(gone))
        m_mirror.drop(member);
    return gone;
}

// SET with NX and GET stores the time only when the key is absent and returns what was there
// before, in one atomic command. Processes that race thus agree on a start: the first gets nil and
// uses its own time, the others get the stored one. NX also leaves the expiry of an existing key
// as it was.
qint64 RedisLiveState::duoStartedAt(qint64 duo)
{
    const qint64 at = now();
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
    const qint64 at = now();
    // Redis rejects an expiry of zero, so a token with no life left is still revoked for one
    // second.
    const qint64 ttlMs = std::max<qint64>(1, ttlSeconds) * 1000;
    // The mirror is told before Redis is, so a StorageError from the link cannot keep this process
    // from noting the revocation.
    m_mirror.revoked(digest, at + ttlMs);
    revokeIn(m_link, m_prefix, digest, at, ttlMs);
}

void RedisLiveState::revokeIn(
    RedisLink &link, const QByteArray &prefix, const QByteArray &digest, qint64 at, qint64 ttlMs)
{
    // The channel tells the processes that listen; the log, kept as long as the token could
    // live, those that listen again after a while away; the key answers those that do not.
    const QByteArray log = prefix + "rvlog";
    const QByteArray entry = digest + ':' + num(at + ttlMs);
    // The commands run in order, so the key and the log entry exist before a listener hears the
    // message. With `at` 1,000,000 and `ttlMs` 60,000, the entry ends in ":1060000" and its score
    // in the log is 1,000,000.
    link.pipeline({ { "SET", prefix + "rv:" + digest, "1", "PX", num(ttlMs) },
        { "ZADD", log, num(at), entry }, { "ZREMRANGEBYSCORE", log, "-inf", '(' + num(at - ttlMs) },
        { "PUBLISH", revocationChannel(prefix), entry } });
}

bool RedisLiveState::isRevoked(const QByteArray &digest) const
{
    // An empty optional means the mirror cannot tell, and only then is a round trip made. The key
    // expires with the token, so its mere existence is the answer.
    if (const auto known = m_mirror.isRevoked(digest))
        return *known;
    return m_link.command({ "EXISTS", key("rv", digest) }).integer == 1;
}

// Redis runs the script as one step, so two processes cannot both take the last free attempt. The
// address key goes first and the pseudonym key second, and the numbers follow the script's ARGV
// order; swapping either would apply the wrong allowance. With 31 attempts counted for an address,
// 30 free and the last one 500 ms ago, the delay is 2000 ms and the script returns 1500.
std::optional<LoginLimiter::Attempt> RedisLiveState::admitSignIn(
    const QString &pseudoKey, const QString &address, qint64 *retryAfterMs)
{
    QByteArray tag(16, Qt::Uninitialized);
    // The random tag is the attempt's member in both sorted sets. Named by time alone, two
    // attempts in the same millisecond would merge into one and be counted once.
    randombytes_buf(tag.data(), size_t(tag.size()));
    tag = tag.toHex();
    const qint64 at = now();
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

// Takes the attempt back by its tag, so others admitted at the same time stay counted. If the
// entry has already expired, ZREM simply removes nothing.
void RedisLiveState::signInSucceeded(const LoginLimiter::Attempt &attempt)
{
    m_link.pipeline({ { "ZREM", key("la", attempt.address.toUtf8()), attempt.tag },
        { "ZREM", key("lp", attempt.pseudoKey.toUtf8()), attempt.tag } });
}

void RedisLiveState::forgetSignIns(const QString &pseudoKey)
{
    // Only the pseudonym's set goes; the same attempts still count against the addresses they came
    // from.
    m_link.command({ "DEL", key("lp", pseudoKey.toUtf8()) });
}
