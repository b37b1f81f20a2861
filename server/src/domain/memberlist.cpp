/*
 * Lists members by filter, a page at a time with a total, and searches them by pseudonym. The
 * count and the page are composed from constant fragments, each adding its values as it is
 * appended, so placeholders and values stay in step and the filter's text is only ever bound. Both
 * go through the same two helpers, so the total and the pages leave out the same members. The
 * search instead picks one fixed statement by the key's length and the database engine.
 */
#include "memberlist.h"

#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_members.h"
#include "storage/sql_safety.h"

using namespace Qt::StringLiterals;

namespace {

/// The filters in use, as fragments of the statement and their values.
QString where(const MemberFilter &f, QVariantList &values)
{
    QString sql;
    // The pairs refer to the filter's own strings without copying them. Their order sets both the
    // order of the fragments and that of the values.
    const std::pair<const QString &, const char *> codes[] = { { f.cheveux, Sql::listByCheveux },
        { f.yeux, Sql::listByYeux }, { f.fumeur, Sql::listByFumeur },
        { f.matrimoniale, Sql::listByMatrimoniale }, { f.religion, Sql::listByReligion },
        { f.enfants, Sql::listByEnfants }, { f.region, Sql::listByRegion } };
    for (const auto &[code, fragment] : codes) {
        if (code.isEmpty())
            continue;
        sql += QLatin1StringView(fragment);
        values << code;
    }
    if (f.birthYears) {
        sql += QLatin1StringView(Sql::listByBirthYears);
        values << f.birthYears->first << f.birthYears->second;
    }
    return sql;
}

/// Leaves out members across a block; only for askers with a block, so that the others' lists
/// keep their plain statements.
QString notBlocked(Database &db, qint64 asker, QVariantList &values)
{
    if (!db.scalar(Sql::anyBlockAround, { asker, asker }).isValid())
        return {};
    // These come after the filter's values, so callers must run where() before hidden().
    values << asker << asker;
    return QLatin1StringView(Sql::listNotBlocked);
}

/// A LIKE pattern for the text anywhere, with ! escaping the pattern's own characters.
QString likeAnywhere(QString text)
{
    // The escape character itself goes first, or the ones added for % and _ would be doubled in
    // turn: 50%_! becomes 50!%!_!!.
    text.replace(u'!', u"!!"_s).replace(u'%', u"!%"_s).replace(u'_', u"!_"_s);
    return u'%' + text + u'%';
}

} // namespace

QString MemberList::hidden(qint64 asker, QVariantList &values)
{
    const QString blocks = notBlocked(m_db, asker, values);
    // The suspension fragment binds no value, so it can follow the block fragment without touching
    // the list.
    return m_hideSuspended ? blocks + QLatin1StringView(Sql::listNotSuspended) : blocks;
}

qint64 MemberList::count(qint64 asker, const MemberFilter &filter)
{
    // The asker fills the first placeholder of the base statement, ahead of any filter value.
    QVariantList values { asker };
    QString sql = QLatin1StringView(Sql::listCount) + where(filter, values);
    sql += hidden(asker, values);
    QSqlQuery &query = m_db.runComposed(sql, values);
    const qint64 total = query.next() ? query.value(Columns(query)[u"n"_s]).toLongLong() : 0;
    query.finish();
    return total;
}

QList<MemberList::Row> MemberList::page(qint64 asker, const MemberFilter &filter, qint64 page)
{
    // Far enough for any list, near enough that the offset cannot overflow.
    page = std::clamp<qint64>(page, 1, 100'000'000);
    QVariantList values { asker };
    // The fragments bind their values in statement order.
    QString sql = QLatin1StringView(Sql::listRowsBefore) + QLatin1StringView(Sql::listIds);
    sql += where(filter, values);
    sql += hidden(asker, values);
    sql += QLatin1StringView(Sql::listPageOrder) + QLatin1StringView(Sql::listRowsAfter);
    // Limit and offset are bound last, as their fragment ends the statement. Pages count from 1:
    // page 3 skips two full pages, and 0 or less was clamped to the first.
    values << PageSize << (page - 1) * PageSize;
    QSqlQuery &rows = m_db.runComposed(sql, values);
    const Columns columns(rows);
    // Positions are looked up by name once, not for each row.
    const int id = columns[u"id"_s], pseudo = columns[u"pseudo"_s], genre = columns[u"genre"_s],
              region = columns[u"nom_region"_s], photo = columns[u"photo_id"_s],
              town = columns[u"nom_ville"_s], year = columns[u"birth_year"_s];
    QList<Row> out;
    while (rows.next()) {
        out.append({ { rows.value(id).toLongLong(), rows.value(pseudo).toString(),
                         rows.value(genre).toString(), rows.value(region).toString(),
                         rows.value(photo).toLongLong() },
            rows.value(town).toString(), rows.value(year).toInt() });
    }
    rows.finish();
    return out;
}

QList<MemberSummary> MemberList::search(qint64 asker, const QString &text)
{
    const QString key = Members::pseudoKey(text);
    QSqlQuery *rows = nullptr;
    if (key.isEmpty()) {
        // A text whose key is empty lists the newest members instead of matching everything.
        rows = &m_db.run(Sql::newestMembers, { asker });
    } else if (key.toUcs4().size() < 3) {
        // A trigram index needs three characters to look up. They are counted as code points, so
        // an emoji that takes two UTF-16 units counts as one.
        rows = &m_db.run(Sql::searchShort, { likeAnywhere(key), asker });
    } else if (m_db.engine() == Database::Engine::Sqlite) {
        // An FTS5 phrase: the text between double quotes, its own quotes doubled.
        QString phrase = key;
        // Inside a phrase the FTS5 operators are plain text; a"b is sent as "a""b".
        phrase.replace(u'"', u"\"\""_s);
        rows = &m_db.run(Sql::searchTrigramsSqlite, { u'"' + phrase + u'"', asker });
    } else {
        rows = &m_db.run(Sql::searchTrigramsPostgres, { likeAnywhere(key), asker });
    }
    const Columns columns(*rows);
    const int id = columns[u"id"_s], pseudo = columns[u"pseudo"_s], genre = columns[u"genre"_s],
              photo = columns[u"photo_id"_s];
    QList<MemberSummary> found;
    while (rows->next()) {
        // The region stays empty here, as the search does not read it.
        found.append({ rows->value(id).toLongLong(), rows->value(pseudo).toString(),
            rows->value(genre).toString(), {}, rows->value(photo).toLongLong() });
    }
    rows->finish();
    return found;
}
