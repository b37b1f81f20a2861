#pragma once

#include <QObject>

/// A repeating or one-shot timer whose first tick comes one period after start().
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;

Q_SIGNALS:
    void timeout();
};

/// Every timer of the client is made here, so tests can swap real time for a virtual clock.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual Timer *createTimer(int intervalMs, bool singleShot, QObject *parent) = 0;
    /// Milliseconds since an arbitrary fixed origin.
    virtual qint64 elapsedMs() const = 0;
};

/// Real time through QTimer.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    Timer *createTimer(int intervalMs, bool singleShot, QObject *parent) override;
    qint64 elapsedMs() const override;

private:
    qint64 m_origin;
};
