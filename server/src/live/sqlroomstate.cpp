/*
 * Carries out the room operations as SQL statements on the given Database, keeping no copy in
 * memory. Queries that return lists are read to their end and then finished, which releases the
 * result while the Database's query object lives on.
 */
#include "sqlroomstate.h"

#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_community.h"
#include "storage/sql_live.h"
#include "storage/sql_safety.h"

using namespace Qt::StringLiterals;

namespace {

QList<qint64> ids(QSqlQuery &rows, const QString &column)
{
    QList<qint64> out;
    const int id = Columns(rows)[column];
    while (rows.next())
        out.append(rows.value(id).toLongLong());
    rows.finish();
    return out;
}

} // namespace

void SqlRoomState::enter(qint64 member, qint64 atSeconds)
{
    m_db.run(Sql::enterRoom, { member, atSeconds });
}

void SqlRoomState::leave(qint64 member)
{
    // One transaction, so that the member's place and the watches by him and of him go together or
    // not at all.
    m_db.transaction([&] {
        m_db.run(Sql::leaveRoom, { member });
        m_db.run(Sql::clearWatchesBy, { member });
        m_db.run(Sql::clearWatchesOf, { member });
    });
}

void SqlRoomState::setCam(qint64 member, const QString &cam)
{
    m_db.run(Sql::setRoomCam, { cam, member });
}

QList<qint64> SqlRoomState::members()
{
    return ids(m_db.run(Sql::roomMembers), u"member_id"_s);
}

QString SqlRoomState::watch(qint64 watcher, const QString &slot, qint64 watched)
{
    // No row means the watcher is outside the room: no slot is set, but the watched member's flag
    // is still returned.
    if (m_db.scalar(Sql::inRoom, { watcher }).isValid())
        m_db.run(Sql::setWatch, { watcher, slot, watched });
    return m_db.scalar(Sql::roomCam, { watched }).toString();
}

QList<qint64> SqlRoomState::watchersOf(qint64 watched)
{
    return ids(m_db.run(Sql::watchersOf, { watched }), u"watcher_id"_s);
}

void SqlRoomState::unwatchBetween(qint64 a, qint64 b)
{
    // Two pairs are bound, (a, b) then (b, a), one for each direction.
    m_db.run(Sql::deleteWatchesBetween, { a, b, b, a });
}

// In the database the line commits with the request's answer, or not at all: `once` is not
// needed.
void SqlRoomState::addDuoLine(qint64 duo, const QString &line, qint64 atSeconds, const QByteArray &)
{
    m_db.run(Sql::insertDuoLine, { duo, line, atSeconds });
}

QStringList SqlRoomState::duoLines(qint64 duo)
{
    QStringList bodies;
    QSqlQuery &rows = m_db.run(Sql::duoLines, { duo });
    const int body = Columns(rows)[u"body"_s];
    // Prepending reverses the rows: c, b, a from the query becomes a, b, c.
    while (rows.next())
        bodies.prepend(rows.value(body).toString());
    rows.finish();
    return bodies;
}
