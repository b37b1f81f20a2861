#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <optional>

class Clock;

/// Sign-in attempts per pseudonym and per address over a sliding window.
///
/// An attempt counts from the moment it is admitted, before its password is checked, so a
/// burst of parallel requests cannot outrun the count; a right password takes it back. Past a
/// free allowance each further attempt waits a delay that doubles with the count, rather than
/// a lock-out that anyone could set on a member; the count decays as attempts leave the
/// window. An address without any failure in the window is not held by the pseudonym's delay:
/// the member still signs in from his own address while his pseudonym is under attack, and a
/// guesser spends a fresh address on every guess.
class LoginLimiter {
public:
    static constexpr qint64 WindowMs = 15 * 60 * 1000;
    static constexpr int FreePerPseudo = 10;
    static constexpr int FreePerAddress = 30;
    static constexpr qint64 FirstDelayMs = 1000;

    struct Attempt {
        QString pseudoKey;
        QString address;
        qint64 at = 0;
        QByteArray tag {}; // names the attempt in a shared count
    };

    explicit LoginLimiter(const Clock &clock)
        : m_clock(clock)
    {
    }

    /// The attempt, counted as a failure until `succeeded`; or nothing, with how long the
    /// caller has to wait in `retryAfterMs`.
    std::optional<Attempt> admit(
        const QString &pseudoKey, const QString &address, qint64 *retryAfterMs);
    /// The password was right: the attempt is no failure.
    void succeeded(const Attempt &attempt);
    /// Drops the pseudonym's count.
    void forget(const QString &pseudoKey);

    /// The delay before the attempt that follows `count` counted ones, after the last of them.
    static qint64 delayAfter(int count, int free);

private:
    using Table = QHash<QString, QList<qint64>>;
    QList<qint64> recent(Table &table, const QString &key, qint64 now);
    static qint64 waitFor(const QList<qint64> &times, int free, qint64 now);
    void sweep(qint64 now);

    const Clock &m_clock;
    QMutex m_mutex;
    Table m_byPseudo;
    Table m_byAddress;
    qint64 m_lastSweep = 0;
};
