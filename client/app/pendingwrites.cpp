/*
 * Sends requests on behalf of screens that may be gone before the answer comes. Writes stay in a
 * pending set until they settle, and whenSettled waits on a copy of that set.
 */
#include "pendingwrites.h"

#include "environment.h"

#include <memory>

PendingWrites &PendingWrites::instance()
{
    static PendingWrites writes;
    return writes;
}

Reply *PendingWrites::send(
    const Request &request, const std::function<void(const QByteArray &)> &onAnswer)
{
    Reply *reply = Environment::instance().transport().send(request);
    // Connected before settle, so the answer is handled before anyone waiting is told that the
    // write has settled.
    if (onAnswer) {
        connect(reply, &Reply::finished, this, onAnswer);
        connect(reply, &Reply::failed, this, [onAnswer] { onAnswer({}); });
    }
    if (request.writes) {
        m_pending.insert(reply);
        auto settle = [this, reply] { this->settle(reply); };
        connect(reply, &Reply::finished, this, settle);
        connect(reply, &Reply::failed, this, settle);
        connect(reply, &QObject::destroyed, this, settle);
    }
    connect(reply, &Reply::finished, reply, &QObject::deleteLater);
    connect(reply, &Reply::failed, reply, &QObject::deleteLater);
    return reply;
}

void PendingWrites::settle(Reply *reply)
{
    // Finishing and destruction both lead here; remove() succeeds only once, so settled is emitted
    // once per write.
    if (m_pending.remove(reply))
        Q_EMIT settled(reply);
}

void PendingWrites::whenSettled(QObject *context, std::function<void()> then)
{
    if (m_pending.isEmpty()) {
        then();
        return;
    }
    // A snapshot: writes sent later do not prolong the wait.
    auto waiting = std::make_shared<QSet<Reply *>>(m_pending);
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = connect(this, &PendingWrites::settled, context,
        [waiting, link, then = std::move(then)](Reply *reply) {
            waiting->remove(reply);
            if (!waiting->isEmpty())
                return;
            QObject::disconnect(*link);
            then();
        });
}
