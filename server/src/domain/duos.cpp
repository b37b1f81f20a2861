#include "duos.h"

#include "core/clock.h"
#include "domain/pollcache.h"
#include "live/livestate.h"
#include "live/roomstate.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_live.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

// A member's running duo rows as the poll cache keeps them: four numbers a row.
QVariantList packed(const QList<Duo> &duos)
{
    QVariantList numbers;
    for (const Duo &d : duos)
        numbers << d.id << d.requester << d.recipient << qint64(d.joined);
    return numbers;
}

QList<Duo> unpacked(const QVariantList &numbers)
{
    QList<Duo> duos;
    for (qsizetype i = 0; i + 3 < numbers.size(); i += 4)
        duos.append({ numbers[i].toLongLong(), numbers[i + 1].toLongLong(),
            numbers[i + 2].toLongLong(), numbers[i + 3].toLongLong() != 0 });
    return duos;
}

} // namespace

QList<Duo> Duos::rowsOf(qint64 member)
{
    // Every screen polls it, every second in a duo: kept until a duo of the member changes.
    const QVariant kept = m_polls.value(member, PollCache::DuoRows, [&] {
        QList<Duo> found;
        QSqlQuery &rows = m_db.run(Sql::activeDuoOf, { member, member });
        const Columns columns(rows);
        const int id = columns[u"id"_s], requester = columns[u"requester_id"_s],
                  recipient = columns[u"recipient_id"_s], joined = columns[u"joined"_s];
        while (rows.next()) {
            found.append({ rows.value(id).toLongLong(), rows.value(requester).toLongLong(),
                rows.value(recipient).toLongLong(), rows.value(joined).toInt() != 0 });
        }
        rows.finish();
        return packed(found);
    });
    return unpacked(kept.toList());
}

std::optional<Duo> Duos::activeOf(qint64 member)
{
    for (const Duo &duo : rowsOf(member)) {
        if (alive(duo))
            return duo;
        end(duo);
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

void Duos::end(const Duo &duo)
{
    m_db.run(Sql::endDuo, { duo.id });
    m_polls.changed(m_db, duo.requester);
    m_polls.changed(m_db, duo.recipient);
    m_presence.forgetDuo(duo.id);
    m_room.duoEnded(duo.id);
}

void Duos::endAllOf(qint64 member)
{
    for (const Duo &duo : rowsOf(member))
        end(duo);
}

void Duos::beat(const Duo &duo, qint64 member)
{
    m_presence.touchDuo(member);
    if (member == duo.requester && !duo.joined) {
        m_db.run(Sql::markDuoJoined, { duo.id });
        m_polls.changed(m_db, duo.requester);
        m_polls.changed(m_db, duo.recipient);
    }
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
