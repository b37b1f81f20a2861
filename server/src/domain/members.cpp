#include "members.h"

#include "photos/photostore.h"
#include "storage/database.h"
#include "storage/sql.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString day(qint64 epoch)
{
    return QDateTime::fromSecsSinceEpoch(epoch).toString(u"yyyy-MM-dd"_s);
}

} // namespace

bool Members::validPseudo(const QString &pseudo)
{
    static const QRegularExpression pattern(u"^[A-Za-z0-9]{3,25}$"_s);
    return pattern.match(pseudo).hasMatch();
}

std::optional<qint64> Members::idByPseudo(const QString &pseudo)
{
    const QVariant id = m_db.scalar(Sql::memberIdByPseudo, { pseudoKey(pseudo) });
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

bool Members::exists(qint64 id)
{
    return m_db.scalar(Sql::memberExists, { id }).isValid();
}

std::optional<MemberSummary> Members::summary(qint64 id)
{
    QSqlQuery &row = m_db.run(Sql::memberSummary, { id });
    if (!row.next())
        return std::nullopt;
    MemberSummary s { id, row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
        row.value(3).toLongLong() };
    row.finish();
    return s;
}

QString Members::pseudo(qint64 id)
{
    const auto s = summary(id);
    return s ? s->pseudo : QString();
}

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
    while (rows.next()) {
        const int slot = rows.value(0).toString().at(0).unicode() - 'a';
        if (slot >= 0 && slot < 4)
            slotIds[size_t(slot)] = rows.value(1).toLongLong();
    }
    rows.finish();
    return slotIds;
}

QJsonObject Members::record(qint64 id)
{
    QSqlQuery &r = m_db.run(Sql::memberRecord, { id });
    if (!r.next())
        return {};
    auto v = [&r](int column) { return r.value(column).toString(); };
    QJsonObject o { { u"pseudo"_s, v(0) }, { u"indice"_s, QString::number(id) },
        { u"genre"_s, v(1) }, { u"cherche"_s, v(2) }, { u"mail"_s, v(3) },
        { u"refusreceptionmail"_s, u"0"_s }, { u"codemail"_s, QString() },
        { u"indicelocalisation"_s, v(4) }, { u"code_pays"_s, u"FR"_s }, { u"code_region"_s, v(5) },
        { u"validation_inscription"_s, u"1"_s }, { u"valide"_s, u"1"_s },
        { u"inscription"_s, day(r.value(6).toLongLong()) },
        { u"last_connexion"_s,
            QDateTime::fromSecsSinceEpoch(r.value(7).toLongLong())
                .toString(u"yyyy-MM-dd HH:mm:ss"_s) },
        { u"maj"_s, day(r.value(8).toLongLong()) }, { u"year"_s, v(9) } };
    const char *profileKeys[]
        = { "description", "origine", "religion", "cheveux", "yeux", "taille", "poids", "fumeur",
              "sportif", "interet", "matrimoniale", "enfants", "profession", "telephone" };
    for (int i = 0; i < 14; ++i)
        o.insert(QString::fromLatin1(profileKeys[i]), v(10 + i));
    r.finish();
    const auto slotIds = photoSlots(id);
    const QString names[] = { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
    for (size_t i = 0; i < 4; ++i) {
        o.insert(u"photomembre"_s + names[i], slotIds[i] ? u"3"_s : u"0"_s);
        o.insert(u"indphoto"_s + names[i], slotIds[i] ? QString::number(slotIds[i]) : QString());
    }
    o.insert(u"photo"_s, slotIds[0] ? photoUrl(id, slotIds[0]) : placeholderUrl());
    return o;
}

std::optional<Profile> Members::profile(qint64 id)
{
    QSqlQuery &r = m_db.run(Sql::memberRecord, { id });
    if (!r.next())
        return std::nullopt;
    auto v = [&r](int column) { return r.value(column).toString(); };
    Profile p { v(0), v(1), v(24), v(25), v(26), r.value(9).toInt(), v(10), v(11), v(12), v(13),
        v(14), v(15), v(16), v(17), v(18), v(19), v(20), v(21), v(22) };
    r.finish();
    p.photos = photoSlots(id);
    return p;
}

std::array<QString, 4> Members::photoUrls(qint64 id, const std::array<qint64, 4> &photos) const
{
    std::array<QString, 4> urls;
    for (size_t i = 0; i < 4; ++i)
        urls[i] = photoUrl(id, photos[i]);
    return urls;
}
