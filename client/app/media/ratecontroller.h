#pragma once

#include <QtGlobal>

#include <limits>

/// The video bit rate a live stream is encoded at, judged from how the network takes what is
/// sent: halved as soon as sending backs up, raised by a tenth after each few seconds of a
/// clear link, within a floor and a ceiling. It starts at the ceiling. Fed by the sending
/// thread with its own clock's readings; it keeps no clock and touches no network.
class RateController {
public:
    struct Limits {
        int floorKbps = 150;
        int ceilingKbps = 1500;
    };
    explicit RateController(Limits limits);

    /// One write to the network at `nowMs` (any monotonic clock): `bytes` handed over after
    /// blocking `blockedMs`, while the oldest item still waiting to be sent had waited
    /// `queuedMs` and `unsentBytes` were still on the socket, not yet acknowledged (-1: not
    /// known). True when videoKbps() changed.
    bool wrote(
        qint64 nowMs, qint64 bytes, qint64 blockedMs, qint64 queuedMs, qint64 unsentBytes = -1);
    int videoKbps() const { return m_kbps; }
    /// What the network took over the last whole window, sound and framing included.
    int sentKbps() const { return m_sentKbps; }

    /// Writes are summed over this long before the link is judged.
    static constexpr int windowMs = 500;
    /// Over this share of a window spent blocked in writes, the link is backed up.
    static constexpr double blockedShare = 0.2;
    /// One write blocked, or an item queued, this long: backed up at once. Bytes left on the
    /// socket all through a window, worth this long at the rate sent: backed up.
    static constexpr int backlogMs = 150;
    /// After a step down (and at the start), how long before the next: a lower rate needs
    /// time to show. Up to three times as long while the queue it left still shortens.
    static constexpr int settleMs = 1000;
    /// Clear link needed before each step up.
    static constexpr int clearMs = 3000;

private:
    bool stepDown(qint64 nowMs, qint64 queuedMs);
    bool set(int kbps);

    Limits m_limits;
    int m_kbps;
    int m_sentKbps;
    qint64 m_windowStart = -1;
    qint64 m_windowBytes = 0;
    qint64 m_windowBlocked = 0;
    qint64 m_windowLeastUnsentMs = std::numeric_limits<qint64>::max();
    qint64 m_lastStepDown = 0;
    qint64 m_queuedAtStep = 0;
    qint64 m_clearSince = 0; // the last backlog or step up
};
