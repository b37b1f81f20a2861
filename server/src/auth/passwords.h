#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>

/// Argon2id password hashes (libsodium). Hashing is slow and memory-hungry by design, so it
/// runs on a small pool of its own, never on the thread that serves requests, and only a
/// few hashes run at once.
class Passwords {
public:
    // About 165 ms and 64 MiB each here: four serve some 24 sign-ins a second. They keep the
    // serving threads' priority: lowered (nice 10, SCHED_IDLE), the lobby's p99 under 20
    // sign-ins a second got worse, not better, likely because a hash pre-empted while it maps
    // or unmaps its 64 MiB holds the process's memory map lock that every thread needs.
    static constexpr int MaxParallel = 4;
    /// Hashes waiting beyond this are refused, so a burst of sign-ins cannot queue forever.
    static constexpr int MaxQueued = 64;

    /// `level` "interactive" (the default) or "min" (tests and benchmarks only).
    explicit Passwords(const QString &level);
    ~Passwords();

    bool busy() const { return m_pending.loadRelaxed() >= MaxQueued; }
    /// How many verifications have run, for the sign-in limits' checks.
    qint64 verifications() const { return m_verifications.loadRelaxed(); }
    /// The encoded hash, or the empty text on failure.
    QFuture<QString> hash(const QString &password);
    /// Whether the password matches; an empty stored hash is compared with a dummy so that an
    /// unknown pseudonym costs the same time as a wrong password.
    QFuture<bool> verify(const QString &storedHash, const QString &password);

private:
    unsigned long long m_opsLimit;
    size_t m_memLimit;
    QString m_dummyHash;
    QThreadPool m_pool;
    QAtomicInt m_pending;
    QAtomicInteger<qint64> m_verifications;
};
