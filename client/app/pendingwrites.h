#pragma once

#include "transport.h"

#include <QObject>
#include <QSet>

#include <functional>

/// Fire-and-forget requests on their way. A screen that lists what such a request changes (a
/// list reloaded right after one of its rows acted) waits for them, so that the list shows the
/// action's effect; each settles by its answer, its failure or the transport's deadline.
class PendingWrites : public QObject {
    Q_OBJECT
public:
    static PendingWrites &instance();

    /// Sends a request that no screen waits for; tracked while on its way if it writes. The
    /// reply goes by itself once settled; a caller may watch it for a failure until then.
    /// onAnswer, when given, gets the answer's body whether or not its sender still lives, and
    /// an empty body when the request fails (decoders read it as "nothing usable").
    Reply *send(
        const Request &request, const std::function<void(const QByteArray &)> &onAnswer = {});
    /// Runs then once every write on its way now has settled (at once when there is none);
    /// never after context is gone.
    void whenSettled(QObject *context, std::function<void()> then);
    int pending() const { return int(m_pending.size()); }

Q_SIGNALS:
    void settled(Reply *reply);

private:
    using QObject::QObject;
    void settle(Reply *reply);

    QSet<Reply *> m_pending;
};
