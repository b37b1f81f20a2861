/*
 * Spaces out retries with one timer at a time. The owner calls schedule() after each failure and
 * reset() on success; until then the attempt count and the start of the outage carry over.
 */
#include "reconnector.h"

#include "environment.h"

#include <QRandomGenerator>

#include <algorithm>

int Reconnector::delayMs(int attempt, double unit, const Policy &policy)
{
    // Doubling stops at the ceiling; the shift is bounded so that it never overflows.
    const qint64 doubled = qint64(policy.firstMs) << std::clamp(attempt, 0, 20);
    // With the default policy, attempt 2 gives 800, so the delay lies between 400 and 800; from
    // attempt 3 on the ceiling is 1600.
    const int ceiling = int(std::min<qint64>(doubled, policy.ceilingMs));
    const int least = ceiling / 2;
    const int spread = ceiling - least;
    return least + int(std::clamp(unit, 0.0, 1.0) * spread);
}

Reconnector::Reconnector(QObject *parent, Policy policy)
    : QObject(parent)
    , m_policy(policy)
{
}

void Reconnector::schedule()
{
    if (m_timer)
        return;
    Scheduler &clock = Environment::instance().scheduler();
    if (m_downSinceMs < 0)
        m_downSinceMs = clock.elapsedMs();
    if (clock.elapsedMs() - m_downSinceMs >= m_policy.giveUpMs) {
        Q_EMIT gaveUp();
        return;
    }
    const int delay = delayMs(m_attempt++, QRandomGenerator::global()->generateDouble(), m_policy);
    m_timer = clock.createTimer(delay, true, this);
    connect(m_timer, &Timer::timeout, this, [this] {
        m_timer->deleteLater();
        // Cleared before the signal, so that a slot calling schedule() at once is not turned away
        // as already pending.
        m_timer = nullptr;
        Q_EMIT tryAgain();
    });
    m_timer->start();
}

void Reconnector::reset()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    m_timer = nullptr;
    m_attempt = 0;
    m_downSinceMs = -1;
}
