#pragma once

#include "replayanswer.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <optional>

class Clock;

/// First answers of this process, by request digest, shared by the serving threads. A resend
/// that comes while the first is still running waits for its answer.
class ReplayMemory {
public:
    struct Limits {
        qint64 ttlMs = 10 * 60 * 1000;
        qsizetype maxEntries = 10000;
        qint64 stuckMs = 60 * 1000; ///< a first that has not answered by then is taken over
    };
    enum class Claim {
        First, ///< the caller runs the request and calls complete()
        Answered, ///< the first answer is in `answer`
        Waiting, ///< `deliver` is called with the first answer, on `context`'s thread
    };
    using Deliver = std::function<void(const ReplayAnswer &)>;

    ReplayMemory(const Clock &clock, Limits limits);
    Claim claim(
        const QByteArray &digest, QObject *context, const Deliver &deliver, ReplayAnswer *answer);
    /// Keeps the first answer and hands it to the resends waiting for it.
    void complete(const QByteArray &digest, const ReplayAnswer &answer);
    qsizetype size() const;

private:
    struct Waiter {
        QPointer<QObject> context;
        Deliver deliver;
    };
    struct Entry {
        qint64 at = 0;
        qint64 serial = 0;
        std::optional<ReplayAnswer> answer;
        QList<Waiter> waiters;
    };
    QList<Waiter> evict(qint64 now, bool room);
    static void hand(const QList<Waiter> &waiters, const ReplayAnswer &answer);

    const Clock &m_clock;
    Limits m_limits;
    mutable QMutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
    std::deque<std::pair<qint64, QByteArray>> m_order; // (serial, digest), oldest first
    qint64 m_serial = 0;
};
