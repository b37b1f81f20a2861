#pragma once

#include "replayanswer.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <optional>

class Clock;

/// First answers of this process, by request digest, shared by the serving threads. A resend
/// that comes while the first is still running waits for its answer. The count is bounded per
/// member, so that one member's writes never push out another's answers.
class ReplayMemory {
public:
    struct Limits {
        qint64 ttlMs = 10 * 60 * 1000;
        qsizetype maxPerMember = 1000;
        qsizetype maxAnonymous = 10000; ///< member 0: requests before sign-in, all together
        qint64 stuckMs = 60 * 1000; ///< a first that has not answered by then is taken over
    };
    enum class Claim {
        First, ///< the caller runs the request and calls complete()
        Answered, ///< the first answer is in `answer`
        Waiting, ///< `deliver` is called with the first answer, on `context`'s thread
    };
    using Deliver = std::function<void(const ReplayAnswer &)>;

    ReplayMemory(const Clock &clock, Limits limits);
    Claim claim(const ReplayId &id, QObject *context, const Deliver &deliver, ReplayAnswer *answer);
    /// Keeps the first answer and hands it to the resends waiting for it.
    void complete(const QByteArray &digest, const ReplayAnswer &answer);
    qsizetype size() const;
    /// Digests dropped to keep a member under his count since the last call, so that a kept
    /// copy elsewhere can go too.
    QList<QByteArray> takeDropped();
    /// Drops the member's answered requests (a deleted account's), and those before sign-in
    /// whose answer `names` him, and returns their digests.
    QList<QByteArray> forget(qint64 member, const std::function<bool(const QByteArray &)> &names);

private:
    struct Waiter {
        QPointer<QObject> context;
        Deliver deliver;
    };
    struct Entry {
        qint64 at = 0;
        qint64 serial = 0;
        qint64 member = 0;
        std::optional<ReplayAnswer> answer;
        QList<Waiter> waiters;
    };
    using Entries = QHash<QByteArray, Entry>;
    QList<Waiter> expire(qint64 now);
    QList<Waiter> makeRoom(qint64 member);
    QList<Waiter> erase(Entries::iterator it);
    static void hand(const QList<Waiter> &waiters, const ReplayAnswer &answer);

    const Clock &m_clock;
    Limits m_limits;
    mutable QMutex m_mutex;
    Entries m_entries;
    std::deque<std::pair<qint64, QByteArray>> m_order; // (serial, digest), oldest first
    QHash<qint64, std::map<qint64, QByteArray>> m_byMember; // serial -> digest, per member
    QList<QByteArray> m_dropped;
    qint64 m_serial = 0;
};
