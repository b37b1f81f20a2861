/*
 * Simulates time for code that uses Timer: m_now moves only in advance(). Starting a timer adds an
 * entry with its due time and a rising order number; advance() takes out the earliest entry, moves
 * the time there and emits the timeout. The clock holds its timers through QPointer and clears
 * their pointer to it when it goes, so either side may be destroyed first.
 */
#include "virtualclock.h"

#include <algorithm>

class VirtualTimer final : public Timer {
public:
    VirtualTimer(VirtualClock *clock, int intervalMs, bool singleShot, QObject *parent)
        : Timer(parent)
        , m_clock(clock)
        , m_interval(intervalMs)
        , m_singleShot(singleShot)
    {
    }
    ~VirtualTimer() override { stop(); }
    void start() override
    {
        if (m_clock)
            m_clock->schedule(this);
    }
    void stop() override
    {
        if (m_clock)
            m_clock->unschedule(this);
    }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }

    VirtualClock *m_clock; // null once the clock is gone
    int m_interval;
    bool m_singleShot;
    bool m_active = false;
};

VirtualClock::~VirtualClock()
{
    for (const QPointer<VirtualTimer> &timer : std::as_const(m_timers)) {
        if (timer) {
            timer->m_clock = nullptr;
            timer->m_active = false;
        }
    }
}

Timer *VirtualClock::createTimer(int intervalMs, bool singleShot, QObject *parent)
{
    m_timers.removeIf([](const QPointer<VirtualTimer> &t) { return t.isNull(); });
    auto *timer = new VirtualTimer(this, intervalMs, singleShot, parent);
    m_timers.append(timer);
    return timer;
}

void VirtualClock::schedule(VirtualTimer *timer)
{
    // Starting again replaces the pending entry, so a timer has at most one and its delay counts
    // from now.
    unschedule(timer);
    timer->m_active = true;
    m_entries.append({ timer, m_now + timer->m_interval, m_nextOrder++ });
}

void VirtualClock::unschedule(VirtualTimer *timer)
{
    timer->m_active = false;
    // Entries whose timer has been destroyed are swept out as well.
    m_entries.removeIf([timer](const Entry &e) { return e.timer == timer || !e.timer; });
}

void VirtualClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    for (;;) {
        // Searched afresh on each pass, because a timeout handler may start or stop timers.
        auto next = std::min_element(
            m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == m_entries.end() || next->due > target)
            break;
        QPointer<VirtualTimer> timer = next->timer;
        // Set before the timeout, so a handler that reads elapsedMs() sees the due time, not the
        // target.
        m_now = next->due;
        m_entries.erase(next);
        if (!timer)
            continue;
        // The next tick is queued before the timeout, so a handler's stop() removes it. With a 100
        // ms interval, advance(250) from 0 fires at 100 and 200 and leaves 300 queued. The minimum
        // step of 1 ms keeps a repeating timer of interval 0 from holding the loop at one instant
        // forever.
        if (timer->m_singleShot)
            timer->m_active = false;
        else
            m_entries.append({ timer, m_now + std::max(1, timer->m_interval), m_nextOrder++ });
        Q_EMIT timer->timeout();
    }
    m_now = target;
}

int VirtualClock::activeTimers() const
{
    return int(std::count_if(
        m_entries.begin(), m_entries.end(), [](const Entry &e) { return !e.timer.isNull(); }));
}
