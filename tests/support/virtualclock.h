#pragma once

#include "app/scheduler.h"

#include <QList>
#include <QPointer>

/// A clock that only moves when a test advances it. Timers fire in due order; timers due at
/// the same instant fire in the order they were started. Its timers may outlive it (a screen
/// left to a deferred delete after its test's environment is gone): they are then inert.
class VirtualClock final : public Scheduler {
public:
    VirtualClock() = default;
    VirtualClock(const VirtualClock &) = delete;
    VirtualClock &operator=(const VirtualClock &) = delete;
    ~VirtualClock() override;

    Timer *createTimer(int intervalMs, bool singleShot, QObject *parent) override;
    qint64 elapsedMs() const override { return m_now; }

    /// Moves time forward by ms, firing every tick that falls due on the way.
    void advance(qint64 ms);
    /// Number of timers currently running.
    int activeTimers() const;

private:
    friend class VirtualTimer;
    struct Entry {
        QPointer<class VirtualTimer> timer;
        qint64 due;
        quint64 order;
    };
    void schedule(VirtualTimer *timer);
    void unschedule(VirtualTimer *timer);

    qint64 m_now = 0;
    quint64 m_nextOrder = 0;
    QList<Entry> m_entries;
    QList<QPointer<class VirtualTimer>> m_timers; // every one made here that still exists
};
