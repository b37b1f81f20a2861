#pragma once

#include "redislink.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

#include <atomic>
#include <functional>
#include <thread>

/// What the serving threads read of the shared live state without a round trip to Redis, kept
/// by a thread of its own: every RefreshMs it writes the presence marks taken since the last
/// round in one pipeline and reads back the lobby and the duo beats. Revocations come as they
/// are published, told by whoever listens (`revoked`, `listening`).
class RedisMirror {
public:
    static constexpr int RefreshMs = 100;

    using Now = std::function<qint64()>;
    RedisMirror(RedisLink &link, const QByteArray &prefix, Now now);
    ~RedisMirror();

    /// Loads the revocations in force, then starts the rounds.
    void start();

    void mark(qint64 member, qint64 at, bool duo);
    void drop(qint64 member);
    void revoked(const QByteArray &digest, qint64 until);
    /// Whether the revocations published reach this process now; when they do again, those of
    /// the time between are read back first.
    void listening(bool on);

    /// Last sign of life (presence, or duo beat), or -1.
    qint64 seen(qint64 member) const;
    qint64 duoBeat(qint64 member) const;
    /// Members seen since `since`, the most recent first.
    QList<qint64> present(qint64 since) const;
    /// Whether the digest is revoked; nothing while the revocations do not reach it.
    std::optional<bool> isRevoked(const QByteArray &digest) const;

private:
    void run();
    void round();
    void loadRevocations(qint64 since);
    QByteArray key(const char *kind, qint64 id) const;

    RedisLink &m_link;
    QByteArray m_prefix;
    Now m_now;
    mutable QMutex m_mutex;
    QHash<qint64, qint64> m_pending, m_pendingDuo; // marks not written yet
    QHash<qint64, qint64> m_written; // member -> when this process last wrote his presence
    // Marked here since the lobby was last read back: not in m_order yet, whatever was written.
    QHash<qint64, qint64> m_recent;
    QHash<qint64, qint64> m_seen, m_duo; // as Redis had them at the last round, plus own marks
    QList<qint64> m_order; // m_seen's members, most recent first, at the last round
    QHash<QByteArray, qint64> m_revoked; // digest -> until
    qint64 m_revokedUpTo = 0; // every revocation before is known, while listening
    bool m_listening = false;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};
