/*
 * Stores blocks between members and answers who is cut off from whom. Single pairs are looked up
 * in the database directly, while the full set around a member goes through the poll cache.
 * Blocking also undoes what already links the two members.
 */
#include "blocks.h"

#include "duos.h"
#include "live/roomstate.h"
#include "pollcache.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_safety.h"

using namespace Qt::StringLiterals;

namespace Blocks {

bool between(Database &db, qint64 a, qint64 b)
{
    // Binds the pair in both orders, so a row in either direction counts.
    return db.scalar(Sql::blockBetween, { a, b, b, a }).isValid();
}

bool blocks(Database &db, qint64 blocker, qint64 blocked)
{
    return db.scalar(Sql::blockBy, { blocker, blocked }).isValid();
}

QSet<qint64> around(Database &db, PollCache &polls, qint64 member)
{
    // Read by the lobby's and the room's polls; kept until the member blocks or is blocked.
    const QVariant kept = polls.value(member, PollCache::BlockedAround, [&] {
        // The cache keeps a QVariant, so the ids travel as a list and become a set again below.
        QVariantList ids;
        QSqlQuery &rows = db.run(Sql::blockedAround, { member, member });
        const int id = Columns(rows)[u"member_id"_s];
        while (rows.next())
            ids.append(rows.value(id).toLongLong());
        rows.finish();
        return ids;
    });
    QSet<qint64> ids;
    for (const QVariant &id : kept.toList())
        ids.insert(id.toLongLong());
    return ids;
}

void block(Database &db, RoomState &room, Duos &duos, qint64 blocker, qint64 blocked, qint64 now)
{
    db.transaction([&] {
        db.run(Sql::insertBlock, { blocker, blocked, now });
        db.run(Sql::deletePendingDuosBetween, { blocker, blocked, blocked, blocker });
        room.unwatchBetween(blocker, blocked);
    });
    // The duo is ended once the transaction that records the block has run.
    if (const auto duo = duos.activeWith(blocker, blocked))
        duos.end(*duo);
}

void unblock(Database &db, qint64 blocker, qint64 blocked)
{
    db.run(Sql::deleteBlock, { blocker, blocked });
}

} // namespace Blocks
