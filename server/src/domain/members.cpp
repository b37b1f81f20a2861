/*
 * Looks members up by number or pseudonym and builds the forms in which they are shown: short
 * summaries, full profiles and a flat JSON record. Pseudonym look-ups and single summaries all go
 * through `summaries`, which asks the poll cache first and reads only the members it lacks.
 * Profiles and records are read afresh on each call, the photo slots by a second statement. The
 * pseudonym map and the suspended set are plain members without a lock, so an instance belongs to
 * one thread.
 */
#include "members.h"

#include "memberrecord.h"
#include "photos/photostore.h"
#include "pollcache.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/sql_safety.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

bool Members::validPseudo(const QString &pseudo)
{
    static const QRegularExpression pattern(u"^[A-Za-z0-9]{3,25}$"_s);
    return pattern.match(pseudo).hasMatch();
}

// The key is trimmed and lowercased, so " Anna7 " and "anna7" share one entry. A remembered number
// is used only if that member's summary still gives the same key; after a rename or a deletion the
// look-up falls through to the database and overwrites the entry.
std::optional<qint64> Members::idByPseudo(const QString &pseudo)
{
    const QString key = pseudoKey(pseudo);
    if (const auto known = m_idsByKey.constFind(key); known != m_idsByKey.cend()) {
        const auto holder = summary(*known);
        if (holder && pseudoKey(holder->pseudo) == key)
            return *known;
    }
    const QVariant id = m_db.scalar(Sql::memberIdByPseudo, { key });
    // An unknown pseudonym is not remembered, so one registered later is found at once.
    if (!id.isValid())
        return std::nullopt;
    // The map is emptied whole when full, which bounds its memory without tracking use; later
    // look-ups fill it again.
    if (m_idsByKey.size() >= MaxKeys)
        m_idsByKey.clear();
    m_idsByKey.insert(key, id.toLongLong());
    return id.toLongLong();
}

QSet<qint64> Members::suspended(qint64 steadyMs)
{
    // With a read at 1000 ms, calls up to 30999 get the same set and the one at 31000 reads again.
    // The optional tells "never read" from a read at time 0.
    if (m_suspendedReadAt && steadyMs - *m_suspendedReadAt < SuspendedReadMs)
        return m_suspended;
    m_suspended.clear();
    QSqlQuery &rows = m_db.run(Sql::suspendedMembers);
    const int member = Columns(rows)[u"id"_s];
    while (rows.next())
        m_suspended.insert(rows.value(member).toLongLong());
    rows.finish();
    m_suspendedReadAt = steadyMs;
    return m_suspended;
}

bool Members::exists(qint64 id)
{
    return m_db.scalar(Sql::memberExists, { id }).isValid();
}

std::optional<MemberSummary> Members::summary(qint64 id)
{
    // `value` gives a default summary for a member not found, whose id 0 then becomes nullopt.
    const MemberSummary found = summaries({ id }).value(id);
    return found.id ? std::optional<MemberSummary>(found) : std::nullopt;
}

QHash<qint64, MemberSummary> Members::summaries(const QList<qint64> &ids)
{
    // The lobby, the room and every duo screen name the same members again and again.
    QHash<qint64, MemberSummary> out;
    // Looked up before the database is read: the generations returned here let `keep` refuse a
    // summary that a write has overtaken in between.
    const QList<PollCache::Lookup> kept = m_polls.findMany(ids, PollCache::Summary);
    QList<qint64> missing;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (!kept[i].value) {
            missing.append(ids[i]);
            continue;
        }
        // The positions are those of the list given to `keep` below: pseudonym, genre, region,
        // photo. Both places must change together.
        const QVariantList v = kept[i].value->toList();
        out.insert(ids[i],
            { ids[i], v[0].toString(), v[1].toString(), v[2].toString(), v[3].toLongLong() });
    }
    const QHash<qint64, MemberSummary> read = readSummaries(missing);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto it = read.constFind(ids[i]);
        if (kept[i].value || it == read.cend())
            continue; // a member not found is not kept: his number may yet be given
        // When the cache may keep nothing, the generation is -1 and this call does nothing; the
        // summary just read is still returned.
        m_polls.keep(ids[i], PollCache::Summary, kept[i].generation,
            QVariantList { it->pseudo, it->genre, it->region, it->photo });
        out.insert(ids[i], *it);
    }
    return out;
}

// Reads from the database alone, without the cache. Numbers without a member are simply absent
// from the result, and a number given twice yields one entry.
QHash<qint64, MemberSummary> Members::readSummaries(const QList<qint64> &ids)
{
    QHash<qint64, MemberSummary> out;
    if (ids.isEmpty())
        return out;
    if (ids.size() == 1) {
        QSqlQuery &row = m_db.run(Sql::memberSummary, { ids[0] });
        if (row.next()) {
            const Columns columns(row);
            out.insert(ids[0],
                { ids[0], row.value(columns[u"pseudo"_s]).toString(),
                    row.value(columns[u"genre"_s]).toString(),
                    row.value(columns[u"nom_region"_s]).toString(),
                    row.value(columns[u"photo_id"_s]).toLongLong() });
        }
        row.finish();
        return out;
    }
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    // The whole list travels as one bound text, so the statement stays the same for any number of
    // members: 4 and 9 become "{4,9}" for Postgres and "[4,9]" for SQLite.
    const bool postgres = m_db.engine() == Database::Engine::Postgres;
    QSqlQuery &rows = postgres
        ? m_db.run(Sql::memberSummariesPostgres, { u'{' + texts.join(u',') + u'}' })
        : m_db.run(Sql::memberSummariesSqlite, { u'[' + texts.join(u',') + u']' });
    const Columns columns(rows);
    const int member = columns[u"id"_s], pseudo = columns[u"pseudo"_s], genre = columns[u"genre"_s],
              region = columns[u"nom_region"_s], photo = columns[u"photo_id"_s];
    while (rows.next()) {
        const qint64 id = rows.value(member).toLongLong();
        out.insert(id,
            { id, rows.value(pseudo).toString(), rows.value(genre).toString(),
                rows.value(region).toString(), rows.value(photo).toLongLong() });
    }
    rows.finish();
    return out;
}

QString Members::pseudo(qint64 id)
{
    const auto s = summary(id);
    return s ? s->pseudo : QString();
}

// Photo number 0 stands for an empty slot and gives an empty text; `listPhotoUrl` puts the
// placeholder there instead.
QString Members::photoUrl(qint64 member, qint64 photo) const
{
    return photo ? m_baseUrl + PhotoStore::relativeUrl(member, photo) : QString();
}

QString Members::listPhotoUrl(const MemberSummary &member) const
{
    return member.photo ? photoUrl(member.id, member.photo) : placeholderUrl();
}

QString Members::placeholderUrl() const
{
    return m_baseUrl + u"photos/defaut.jpg"_s;
}

std::array<qint64, 4> Members::photoSlots(qint64 id)
{
    std::array<qint64, 4> slotIds { 0, 0, 0, 0 };
    QSqlQuery &rows = m_db.run(Sql::memberPhotos, { id });
    const Columns columns(rows);
    const int slotColumn = columns[u"slot"_s], photo = columns[u"id"_s];
    while (rows.next()) {
        // The letter's distance from 'a' is the index: "c" gives 2. A letter outside a to d is
        // ignored, and slots without a row stay 0.
        const int slot = rows.value(slotColumn).toString().at(0).unicode() - 'a';
        if (slot >= 0 && slot < 4)
            slotIds[size_t(slot)] = rows.value(photo).toLongLong();
    }
    rows.finish();
    return slotIds;
}

// Gives an empty object for an unknown member. Values are inserted as texts, numbers included, and
// a later insert replaces an earlier one with the same key, so the order of the steps below
// matters.
QJsonObject Members::record(qint64 id)
{
    QSqlQuery &r = m_db.run(Sql::memberRecord, { id });
    if (!r.next())
        return {};
    // Keys with a column of their own come from it; the others are made below.
    QJsonObject o;
    const QSqlRecord fields = r.record();
    for (std::string_view key : MemberRecord::keys) {
        const QString name = QString::fromLatin1(key.data(), qsizetype(key.size()));
        // A key without a column of that name is skipped here; `indexOf` gives -1 for it.
        if (const int i = fields.indexOf(name); i >= 0)
            o.insert(name, r.value(i).toString());
    }
    const Columns columns(r);
    // Turns a column of epoch seconds into a date in the server's local time zone. It reads the
    // current row, so it must be called before `finish`.
    const auto epoch = [&](const char *column) {
        return QDateTime::fromSecsSinceEpoch(
            r.value(columns[QString::fromLatin1(column)]).toLongLong());
    };
    o.insert(u"inscription"_s, epoch("created_at").toString(u"yyyy-MM-dd"_s));
    o.insert(u"last_connexion"_s, epoch("last_login").toString(u"yyyy-MM-dd HH:mm:ss"_s));
    o.insert(u"maj"_s, epoch("updated_at").toString(u"yyyy-MM-dd"_s));
    r.finish();
    o.insert(u"indice"_s, QString::number(id));
    o.insert(u"refusreceptionmail"_s, u"0"_s);
    o.insert(u"codemail"_s, QString());
    o.insert(u"code_pays"_s, u"FR"_s);
    o.insert(u"validation_inscription"_s, u"1"_s);
    o.insert(u"valide"_s, u"1"_s);
    // Fetched once the record's own row is finished with; nothing below reads `r` again.
    const auto slotIds = photoSlots(id);
    const QString names[] = { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
    for (size_t i = 0; i < 4; ++i) {
        o.insert(u"photomembre"_s + names[i], slotIds[i] ? u"3"_s : u"0"_s);
        o.insert(u"indphoto"_s + names[i], slotIds[i] ? QString::number(slotIds[i]) : QString());
    }
    // Only slot a serves as the main photo: a member with photos in b to d alone still gets the
    // placeholder.
    o.insert(u"photo"_s, slotIds[0] ? photoUrl(id, slotIds[0]) : placeholderUrl());
    return o;
}

std::optional<Profile> Members::profile(qint64 id)
{
    QSqlQuery &r = m_db.run(Sql::memberRecord, { id });
    if (!r.next())
        return std::nullopt;
    const Columns columns(r);
    auto v = [&](const char *column) {
        return r.value(columns[QString::fromLatin1(column)]).toString();
    };
    // The values fill Profile in the order its fields are declared. Most are QStrings, so two
    // swapped here or in the struct would still compile and show up in the wrong place.
    Profile p { v("pseudo"), v("genre"), v("nom_ville"), v("nom_departement"), v("nom_region"),
        v("year").toInt(), v("description"), v("origine"), v("religion"), v("cheveux"), v("yeux"),
        v("taille"), v("poids"), v("fumeur"), v("sportif"), v("interet"), v("matrimoniale"),
        v("enfants"), v("profession") };
    r.finish();
    p.photos = photoSlots(id);
    return p;
}

// Keeps the slot order, so index 0 is slot a; unlike a list photo, an empty slot gets no
// placeholder.
std::array<QString, 4> Members::photoUrls(qint64 id, const std::array<qint64, 4> &photos) const
{
    std::array<QString, 4> urls;
    for (size_t i = 0; i < 4; ++i)
        urls[i] = photoUrl(id, photos[i]);
    return urls;
}
