#pragma once

#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <optional>

/// Argon2id password hashes (libsodium). Hashing is slow and memory-hungry by design, so it
/// runs in the hash helper process when the server started one (HashHelper), else on a small
/// pool of its own; never on a thread that serves requests, and only a few hashes at once.
class Passwords {
public:
    // About 165 ms and 64 MiB each here: four serve some 24 sign-ins a second. They keep the
    // serving threads' priority: lowered (nice 10, SCHED_IDLE) in the server's process, the
    // lobby's p99 under 20 sign-ins a second got worse, not better.
    static constexpr int MaxParallel = 4;
    /// Hashes waiting beyond this are refused, so a burst of sign-ins cannot queue forever.
    static constexpr int MaxQueued = 64;

    /// `level` "interactive" (the default) or "min" (tests and benchmarks only).
    explicit Passwords(const QString &level);
    ~Passwords();

    /// The rule of registration for a new password: letters and digits, at least one.
    static bool acceptable(const QString &password);

    bool busy() const { return m_pending.loadRelaxed() >= MaxQueued; }
    /// Hashes waiting or running.
    int pending() const { return m_pending.loadRelaxed(); }
    /// How many verifications have run, for the sign-in limits' checks.
    qint64 verifications() const { return m_verifications.loadRelaxed(); }
    /// The encoded hash, or the empty text on failure.
    QFuture<QString> hash(const QString &password);
    /// Whether the password matches; an empty stored hash is compared with a dummy so that an
    /// unknown pseudonym costs the same time as a wrong password.
    QFuture<bool> verify(const QString &storedHash, const QString &password);

private:
    /// The hash or check done by the helper process; nothing when there is none.
    template <typename T>
    std::optional<QFuture<T>> inHelper(const QByteArray &password, const QByteArray &stored,
        std::function<T(bool, const QByteArray &)> result);

    unsigned long long m_opsLimit;
    size_t m_memLimit;
    QString m_dummyHash;
    QThreadPool m_pool;
    QAtomicInt m_pending;
    QAtomicInteger<qint64> m_verifications;
};
