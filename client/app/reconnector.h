#pragma once

#include <QObject>
#include <QPointer>

class Timer;

/// Delays of a Reconnector.
struct BackoffPolicy {
    int firstMs = 200;
    int ceilingMs = 1600;
    int giveUpMs = 120'000;
};

/// When to try a broken media connection again: soon at first, then less and less often up to
/// a ceiling, each delay drawn with jitter so that the members of a room who lost the same
/// media server do not all come back at the same instant; it gives up after a while.
class Reconnector : public QObject {
    Q_OBJECT
public:
    using Policy = BackoffPolicy;

    /// The delay before try `attempt` (0 for the first), drawn within [d/2, d] of the bounded
    /// doubling d by `unit`, a number in [0, 1).
    static int delayMs(int attempt, double unit, const Policy &policy = {});

    explicit Reconnector(QObject *parent = nullptr, Policy policy = {});

    /// The connection broke, or the last try failed: tryAgain() comes after the next delay, or
    /// gaveUp() once the connection has been down for longer than the policy allows.
    void schedule();
    /// The connection is back: the next break starts again from the first delay.
    void reset();
    bool isPending() const { return m_timer; }

Q_SIGNALS:
    void tryAgain();
    void gaveUp();

private:
    Policy m_policy;
    int m_attempt = 0;
    qint64 m_downSinceMs = -1;
    QPointer<Timer> m_timer;
};
