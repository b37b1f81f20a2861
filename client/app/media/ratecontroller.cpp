#include "ratecontroller.h"

#include <limits>

RateController::RateController(Limits limits)
    : m_limits(limits)
    , m_kbps(limits.ceilingKbps)
    , m_sentKbps(limits.ceilingKbps)
{
}

bool RateController::wrote(
    qint64 nowMs, qint64 bytes, qint64 blockedMs, qint64 queuedMs, qint64 unsentBytes)
{
    if (m_windowStart < 0) {
        // A window holds the writes after its start: what they carried took its time.
        m_windowStart = m_lastStepDown = m_clearSince = nowMs;
        return false;
    }
    m_windowBytes += bytes;
    m_windowBlocked += blockedMs;
    const qint64 unsentMs = qMax<qint64>(0, unsentBytes) * 8 / qMax(1, m_sentKbps);
    // A key picture's burst waits for a moment; a queue that stays is a backlog.
    m_windowLeastUnsentMs = qMin(m_windowLeastUnsentMs, unsentMs);
    const qint64 elapsed = nowMs - m_windowStart;
    const bool judged = elapsed >= windowMs;
    bool backedUp = blockedMs >= backlogMs || queuedMs >= backlogMs;
    if (judged) {
        // bytes * 8 / ms: kbit/s.
        m_sentKbps = int(m_windowBytes * 8 / elapsed);
        backedUp = backedUp || m_windowBlocked > blockedShare * double(elapsed)
            || m_windowLeastUnsentMs >= backlogMs;
        m_windowStart = nowMs;
        m_windowBytes = m_windowBlocked = 0;
        m_windowLeastUnsentMs = std::numeric_limits<qint64>::max();
    }
    if (backedUp)
        return stepDown(nowMs, queuedMs + unsentMs);
    if (!judged || nowMs - m_clearSince < clearMs)
        return false;
    m_clearSince = nowMs;
    return set(m_kbps + qMax(1, m_kbps / 10));
}

bool RateController::stepDown(qint64 nowMs, qint64 queuedMs)
{
    m_clearSince = nowMs;
    const qint64 since = nowMs - m_lastStepDown;
    // The queue left by the last step drains at the link's full rate, blocking as it goes:
    // while it shortens, the lower rate is working.
    const bool draining = queuedMs > 0 && queuedMs < m_queuedAtStep && since < 3 * settleMs;
    if (since < settleMs || draining)
        return false;
    m_lastStepDown = nowMs;
    m_queuedAtStep = queuedMs;
    // From what the link took, not from a ceiling the encoder may never have reached.
    return set(qMin(m_kbps, m_sentKbps) / 2);
}

bool RateController::set(int kbps)
{
    kbps = qBound(m_limits.floorKbps, kbps, m_limits.ceilingKbps);
    if (kbps == m_kbps)
        return false;
    m_kbps = kbps;
    return true;
}
