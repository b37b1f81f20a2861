#pragma once

#include <QDateTime>
#include <QElapsedTimer>

#include <atomic>
#include <utility>

/// Time source of the server: a monotonic clock for presence and rate limits, and the wall
/// clock for stored dates. Tests inject a manual one instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 steadyMs() const = 0;
    virtual QDateTime now() const = 0;
    qint64 epochSeconds() const { return now().toSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
public:
    SystemClock() { m_timer.start(); }
    qint64 steadyMs() const override { return m_timer.elapsed(); }
    // In UTC: local time takes a process-wide lock for the time zone on every call, which the
    // serving threads would all queue on.
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

private:
    QElapsedTimer m_timer;
};

/// A clock that moves only when told to; the serving threads read it while a test moves it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::currentDateTime())
        : m_start(std::move(start))
    {
    }
    qint64 steadyMs() const override { return m_ms; }
    QDateTime now() const override { return m_start.addMSecs(m_ms); }
    void advance(qint64 ms) { m_ms += ms; }

private:
    QDateTime m_start;
    std::atomic<qint64> m_ms = 1'000'000;
};
