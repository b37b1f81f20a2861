/*
 * Refuses a sign-in once its pseudonym or its address has too many recent failures, as reported
 * through failed().
 */
#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

class Clock;

/// Counts failed sign-ins per pseudonym and per address over a sliding window.
class LoginLimiter {
public:
    static constexpr qint64 WindowMs = 15 * 60 * 1000;
    // The tenth failure within the window blocks: allowed() needs fewer than this.
    static constexpr int MaxPerPseudo = 10;
    static constexpr int MaxPerAddress = 30;

    explicit LoginLimiter(const Clock &clock)
        : m_clock(clock)
    {
    }

    bool allowed(const QString &pseudoKey, const QString &address);
    void failed(const QString &pseudoKey, const QString &address);

private:
    // The caller must hold m_mutex: this prunes the table it counts.
    int recent(QHash<QString, QList<qint64>> &table, const QString &key);

    const Clock &m_clock;
    QMutex m_mutex;
    QHash<QString, QList<qint64>> m_byPseudo;
    QHash<QString, QList<qint64>> m_byAddress;
};
