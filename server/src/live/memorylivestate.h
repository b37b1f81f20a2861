#pragma once

#include "livestate.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

class Clock;

/// The live state of a single process, in memory: a heartbeat costs no database write.
/// Several processes on one PostgreSQL share presence through PresenceSync.
class MemoryLiveState final : public LiveState {
public:
    explicit MemoryLiveState(const Clock &clock);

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

    // Sharing with other server processes on one PostgreSQL (PresenceSync).
    void setShared(bool shared);
    /// Members seen since the last call, with the wall-clock time (ms) they were last seen.
    QHash<qint64, qint64> takeSeen();
    /// Members who sent `coupure` since the last call.
    QList<qint64> takeGone();
    /// What the other processes have seen: member -> wall-clock ms.
    void setRemote(QHash<qint64, qint64> remote);

private:
    const Clock &m_clock;
    LoginLimiter m_logins;
    mutable QMutex m_mutex;
    QHash<qint64, qint64> m_seen;
    QHash<qint64, qint64> m_duoSeen;
    QHash<qint64, qint64> m_duoStarts;
    QHash<QByteArray, qint64> m_revoked; // digest -> steady ms it may be forgotten
    bool m_shared = false;
    QSet<qint64> m_dirty;
    QList<qint64> m_gone;
    QHash<qint64, qint64> m_remote;
};
