#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

class Clock;

/// Who is connected, kept in memory: a heartbeat costs no database write. Shared by the
/// serving threads.
class Presence {
public:
    /// A member silent for this long has left.
    static constexpr qint64 TimeoutMs = 10'000;
    /// A member in a duo who sends no duo heartbeat for this long has left the duo.
    static constexpr qint64 DuoTimeoutMs = 5'000;

    explicit Presence(const Clock &clock)
        : m_clock(clock)
    {
    }

    void touch(qint64 member);
    void touchDuo(qint64 member);
    void forget(qint64 member);

    bool isPresent(qint64 member) const;
    /// Whether the member sent a duo heartbeat within DuoTimeoutMs.
    bool inDuoRecently(qint64 member) const;
    /// Steady time of the last duo heartbeat, or -1.
    qint64 lastDuoBeat(qint64 member) const;
    /// Connected members, the most recently active first.
    QList<qint64> presentMembers() const;
    /// Drops the members who have left; returns them.
    QList<qint64> sweep();

    // Sharing with other server processes on one PostgreSQL (VelunorServer::syncPresence).
    void setShared(bool shared);
    /// Members seen since the last call, with the wall-clock time (ms) they were last seen.
    QHash<qint64, qint64> takeSeen();
    /// Members who sent `coupure` since the last call.
    QList<qint64> takeGone();
    /// What the other processes have seen: member -> wall-clock ms.
    void setRemote(QHash<qint64, qint64> remote);

private:
    const Clock &m_clock;
    mutable QMutex m_mutex;
    QHash<qint64, qint64> m_seen;
    QHash<qint64, qint64> m_duoSeen;
    bool m_shared = false;
    QSet<qint64> m_dirty;
    QList<qint64> m_gone;
    QHash<qint64, qint64> m_remote;
};
