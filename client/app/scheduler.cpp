/*
 * Implements the scheduler over Qt's own timers and one monotonic clock shared by the process,
 * which changes to the system time do not disturb.
 */
#include "scheduler.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

namespace {

class QtTimer final : public Timer {
public:
    QtTimer(int intervalMs, bool singleShot, QObject *parent)
        : Timer(parent)
    {
        m_timer.setInterval(intervalMs);
        m_timer.setSingleShot(singleShot);
        // Qt's default coarse timers may be off by about 5%, or 100 ms on a 2000 ms period.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

QElapsedTimer &monotonic()
{
    // Started on first use. A scheduler made when it reads 5000 returns 300 once it reads 5300.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock;
}

} // namespace

QtScheduler::QtScheduler()
    : m_origin(monotonic().elapsed())
{
}

Timer *QtScheduler::createTimer(int intervalMs, bool singleShot, QObject *parent)
{
    return new QtTimer(intervalMs, singleShot, parent);
}

qint64 QtScheduler::elapsedMs() const
{
    return monotonic().elapsed() - m_origin;
}
