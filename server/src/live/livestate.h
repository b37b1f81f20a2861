#pragma once

#include "loginlimiter.h"

#include <QByteArray>
#include <QList>

#include <optional>

/// The live state the serving threads share, which a process holds in memory or, when several
/// processes serve one database, Redis holds for all of them: who is connected, duo heartbeats
/// and start times, revoked tokens, sign-in attempts. Times are in the form's own milliseconds
/// (steady time in memory, wall-clock time in Redis); callers only compare them with each
/// other. A form that cannot reach its store throws StorageError.
class LiveState {
public:
    /// A member silent for this long has left. A phone's link may be cut for ten seconds (a
    /// tunnel) and take a few more to carry requests again: that member has not left.
    static constexpr qint64 TimeoutMs = 20'000;
    /// A member in a duo who sends no duo heartbeat for this long has left the duo; long
    /// enough for the same cut.
    static constexpr qint64 DuoTimeoutMs = 15'000;

    virtual ~LiveState() = default;

    virtual void touch(qint64 member) = 0;
    /// A duo heartbeat, which is also a sign of presence.
    virtual void touchDuo(qint64 member) = 0;
    virtual void forget(qint64 member) = 0;
    virtual bool isPresent(qint64 member) const = 0;
    /// Whether the member sent a duo heartbeat within DuoTimeoutMs.
    virtual bool inDuoRecently(qint64 member) const = 0;
    /// Time of the last duo heartbeat, or -1.
    virtual qint64 lastDuoBeat(qint64 member) const = 0;
    /// Connected members, the most recently active first.
    virtual QList<qint64> presentMembers() const = 0;
    /// Drops the members who have left and returns them; each goes to one process only.
    virtual QList<qint64> sweep() = 0;

    /// When the duo was first seen running, recorded now if it was not.
    virtual qint64 duoStartedAt(qint64 duo) = 0;
    virtual void forgetDuo(qint64 duo) = 0;

    /// A token digest that no process may accept any more, for `ttlSeconds`.
    virtual void revoke(const QByteArray &digest, qint64 ttlSeconds) = 0;
    virtual bool isRevoked(const QByteArray &digest) const = 0;

    /// A sign-in attempt under LoginLimiter's rules, counted across every process that shares
    /// this state; or nothing, with the wait in `retryAfterMs`.
    virtual std::optional<LoginLimiter::Attempt> admitSignIn(
        const QString &pseudoKey, const QString &address, qint64 *retryAfterMs)
        = 0;
    virtual void signInSucceeded(const LoginLimiter::Attempt &attempt) = 0;
    /// Drops what is counted of a pseudonym (a deleted account's).
    virtual void forgetSignIns(const QString &pseudoKey) = 0;
};
