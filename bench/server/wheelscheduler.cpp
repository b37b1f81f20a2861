#include "wheelscheduler.h"

class WheelTimer final : public Timer {
public:
    WheelTimer(WheelScheduler *wheel, int intervalMs, bool singleShot, QObject *parent)
        : Timer(parent)
        , m_wheel(wheel)
        , m_interval(std::max(1, intervalMs))
        , m_singleShot(singleShot)
    {
    }
    void start() override
    {
        ++m_generation;
        m_active = true;
        m_wheel->schedule(this);
    }
    // Entries of earlier starts stay in the queue and are skipped when they come up.
    void stop() override
    {
        ++m_generation;
        m_active = false;
    }
    bool isActive() const override { return m_active; }
    int interval() const override { return m_interval; }

    WheelScheduler *m_wheel;
    int m_interval;
    bool m_singleShot;
    bool m_active = false;
    quint64 m_generation = 0;
};

WheelScheduler::WheelScheduler()
{
    m_clock.start();
    m_ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    m_ticker.start(5);
}

Timer *WheelScheduler::createTimer(int intervalMs, bool singleShot, QObject *parent)
{
    return new WheelTimer(this, intervalMs, singleShot, parent);
}

void WheelScheduler::schedule(WheelTimer *timer)
{
    m_entries.push(
        { m_clock.elapsed() + timer->m_interval, m_order++, timer, timer->m_generation });
}

void WheelScheduler::tick()
{
    const qint64 now = m_clock.elapsed();
    while (!m_entries.empty() && m_entries.top().due <= now) {
        const Entry entry = m_entries.top();
        m_entries.pop();
        WheelTimer *timer = entry.timer;
        if (!timer || entry.generation != timer->m_generation || !timer->m_active)
            continue;
        if (timer->m_singleShot)
            timer->m_active = false;
        else // from the time it was due, so that a late tick does not shift the next ones;
            // ticks missed altogether are not made up for, as with QTimer
            m_entries.push({ std::max(entry.due + timer->m_interval, now + 1), m_order++, timer,
                entry.generation });
        Q_EMIT timer->timeout();
    }
}
