#include "duos.h"

#include "app/clock.h"
#include "domain/pollcache.h"
#include "live/livestate.h"
#include "live/roomstate.h"
#include "storage/database.h"
#include "storage/sql_live.h"

#include <QList>

std::optional<Duo> Duos::activeOf(qint64 member)
{
    QList<Duo> found;
    QSqlQuery &rows = m_db.run(Sql::activeDuoOf, { member, member });
    while (rows.next()) {
        found.append({ rows.value(0).toLongLong(), rows.value(1).toLongLong(),
            rows.value(2).toLongLong(), rows.value(3).toInt() != 0 });
    }
    rows.finish();
    for (const Duo &duo : found) {
        if (alive(duo))
            return duo;
        end(duo.id);
    }
    return std::nullopt;
}

std::optional<Duo> Duos::activeWith(qint64 member, qint64 partner)
{
    const auto duo = activeOf(member);
    if (duo && duo->partnerOf(member) == partner)
        return duo;
    return std::nullopt;
}

void Duos::start(qint64 duo, qint64 requester, qint64 recipient)
{
    m_db.run(Sql::startDuo, { m_clock.epochSeconds(), duo });
    // Both now have a duo, and the recipient one pending request less.
    m_polls.changed(m_db, requester);
    m_polls.changed(m_db, recipient);
    m_presence.forgetDuo(duo);
    m_presence.duoStartedAt(duo);
}

void Duos::end(qint64 duo)
{
    m_db.run(Sql::endDuo, { duo });
    m_presence.forgetDuo(duo);
    m_room.duoEnded(duo);
}

void Duos::endAllOf(qint64 member)
{
    QList<qint64> ids;
    QSqlQuery &rows = m_db.run(Sql::activeDuoOf, { member, member });
    while (rows.next())
        ids.append(rows.value(0).toLongLong());
    rows.finish();
    for (qint64 id : ids)
        end(id);
}

void Duos::beat(const Duo &duo, qint64 member)
{
    m_presence.touchDuo(member);
    if (member == duo.requester && !duo.joined)
        m_db.run(Sql::markDuoJoined, { duo.id });
}

bool Duos::memberStillThere(qint64 member, qint64 startedAt) const
{
    if (!m_presence.isPresent(member))
        return false;
    // Until the member's duo screen beats, his presence elsewhere is enough.
    const bool beatsInDuo = m_presence.lastDuoBeat(member) >= startedAt;
    return !beatsInDuo || m_presence.inDuoRecently(member);
}

bool Duos::alive(const Duo &duo)
{
    // A duo started before the live state was kept is timed from the first time it is seen.
    const qint64 startedAt = m_presence.duoStartedAt(duo.id);
    return memberStillThere(duo.requester, startedAt) && memberStillThere(duo.recipient, startedAt);
}
