#pragma once

#include "app/scheduler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <queue>

#include <vector>

class WheelTimer;

/// Timers for thousands of simulated members on one thread: one QTimer ticking every few
/// milliseconds fires whatever has fallen due (a QTimer per member's timer would make the
/// load generator, not the server, what is measured).
class WheelScheduler final : public Scheduler {
public:
    WheelScheduler();
    Timer *createTimer(int intervalMs, bool singleShot, QObject *parent) override;
    qint64 elapsedMs() const override { return m_clock.elapsed(); }

private:
    friend class WheelTimer;
    struct Entry {
        qint64 due;
        quint64 order;
        QPointer<WheelTimer> timer;
        quint64 generation; ///< the timer's start this entry belongs to
        bool operator>(const Entry &other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };
    void schedule(WheelTimer *timer);
    void tick();

    QElapsedTimer m_clock;
    QTimer m_ticker;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> m_entries;
    quint64 m_order = 0;
};
