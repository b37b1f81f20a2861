#pragma once

#include "livestate.h"
#include "redislink.h"
#include "redismirror.h"

#include <memory>

class Clock;
class RedisWatch;

/// The live state in Redis, shared by every server process given the same address and prefix.
/// A member's presence is a key holding his last sign of life, expiring on its own, plus his
/// score in one sorted set that lists the lobby; no database write per heartbeat. Times are
/// wall-clock milliseconds, so the processes' clocks must agree (NTP) within a heartbeat.
/// Heartbeats, lobby reads and token checks make no round trip on the serving thread: they go
/// through a RedisMirror, whose thread writes and reads back every RedisMirror::RefreshMs. A
/// revocation is published on a channel that every process listens to, so that it takes effect
/// everywhere within a message's way; while a process does not listen it asks Redis instead.
class RedisLiveState final : public LiveState {
public:
    /// A member's presence is written at most this often by one process.
    static constexpr qint64 WriteEveryMs = 1000;

    RedisLiveState(const Clock &clock, RedisEndpoint endpoint, const QByteArray &prefix);
    ~RedisLiveState() override;

    /// Revokes `digest` from `at` (wall-clock ms) for `ttlMs` in every process under `prefix`,
    /// from wherever: a process of the service or a tool beside it.
    static void revokeIn(RedisLink &link, const QByteArray &prefix, const QByteArray &digest,
        qint64 at, qint64 ttlMs);

    /// Connects and starts the mirror; false with `error` set when Redis does not answer.
    bool check(QString *error);
    /// The connections, for the other Redis forms of this process.
    RedisLink &link() { return m_link; }

    void touch(qint64 member) override;
    void touchDuo(qint64 member) override;
    void forget(qint64 member) override;
    bool isPresent(qint64 member) const override;
    bool inDuoRecently(qint64 member) const override;
    qint64 lastDuoBeat(qint64 member) const override;
    QList<qint64> presentMembers() const override;
    QList<qint64> sweep() override;
    qint64 duoStartedAt(qint64 duo) override;
    void forgetDuo(qint64 duo) override;
    void revoke(const QByteArray &digest, qint64 ttlSeconds) override;
    bool isRevoked(const QByteArray &digest) const override;
    std::optional<LoginLimiter::Attempt> admitSignIn(
        const QString &pseudoKey, const QString &address, qint64 *retryAfterMs) override;
    void signInSucceeded(const LoginLimiter::Attempt &attempt) override;
    void forgetSignIns(const QString &pseudoKey) override;

private:
    qint64 now() const;
    QByteArray key(const char *kind, const QByteArray &id) const;
    QByteArray key(const char *kind, qint64 id) const { return key(kind, QByteArray::number(id)); }

    const Clock &m_clock;
    QByteArray m_prefix;
    mutable RedisLink m_link;
    RedisMirror m_mirror;
    std::unique_ptr<RedisWatch> m_revocations; // last: its thread stops before the rest goes
};
