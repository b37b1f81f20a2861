// The members list with its filters, the search by pseudonym, profiles, crushes and visits.
#include "domain/members.h"

#include "common.h"
#include "core/clock.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "core/xmlwriter.h"
#include "domain/blocks.h"
#include "domain/communes.h"
#include "domain/labels.h"
#include "domain/memberlist.h"
#include "domain/pollcache.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/sql_community.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using Labels::Attribute;

namespace {

/// Birth years of an age range code: 1 is 18-25, then k covers 26 + 5(k-2) to 30 + 5(k-2).
std::pair<int, int> birthYears(int k, int year)
{
    // Ages here are plain year differences, the same reckoning as the age shown in the list. The
    // highest age gives the earliest year, so the pair runs from early to late: code 3 in 2020
    // covers 31 to 35 and gives 1985 to 1989.
    const int low = k == 1 ? 18 : 26 + 5 * (k - 2), high = k == 1 ? 25 : low + 4;
    return std::pair { year - high, year - low };
}

// One parsed list request. Pages count from 1, and birthYears in the filter stays unset when no
// age range was asked.
struct ListRequest {
    qint64 page = 1;
    MemberFilter filter;
};

// Turns the request's parameters into a page and a filter, or nullopt when a code is malformed. A
// bad page is corrected while a bad filter is refused, so a list is never shown under a filter
// other than the one asked.
std::optional<ListRequest> parseList(Call &call)
{
    // Accepts up to three digits and also the empty string, which is how a filter left out gets
    // through.
    static const QRegularExpression code(u"^[0-9]{0,3}$"_s);
    const Params &p = call.params;
    ListRequest r;
    // A missing page becomes 1, and anything outside the range is pulled to its nearest end, so -5
    // also gives 1. The upper bound keeps later arithmetic on the page number small.
    r.page = std::clamp<qint64>(p.number(u"page"_s).value_or(1), 1, 100'000'000);
    MemberFilter &f = r.filter;
    // Filled by position, so this order must follow the fields of MemberFilter. For enfants the
    // value 0 is turned into an empty one, as if the parameter had not been sent.
    f = { p.text(u"cheveuxx"_s), p.text(u"yeuxx"_s), p.text(u"fumeurs"_s),
        p.text(u"matrimoniales"_s), p.text(u"religions"_s),
        p.text(u"enfants"_s) == "0"_L1 ? QString() : p.text(u"enfants"_s), p.text(u"lesregions"_s),
        std::nullopt };
    for (const QString *value :
        { &f.cheveux, &f.yeux, &f.fumeur, &f.matrimoniale, &f.religion, &f.enfants, &f.region }) {
        if (!code.match(*value).hasMatch())
            return std::nullopt;
    }
    if (const QString ages = p.text(u"ages"_s); !ages.isEmpty()) {
        const int k = ages.toInt();
        // toInt gives 0 for text that is no number, which the range rejects, but it tolerates
        // spaces and a sign, so the pattern is needed too. The last code, 17, stands for ages 101
        // to 105.
        if (!code.match(ages).hasMatch() || k < 1 || k > 17)
            return std::nullopt;
        f.birthYears = birthYears(k, call.services.clock.now().date().year());
    }
    return r;
}

QHttpServerResponse inscrits(Call &call)
{
    const auto req = parseList(call);
    if (!req)
        return Reply::badRequest();
    Services &s = call.services;
    // The second argument tells the list whether any member is suspended at this moment.
    MemberList list(s.db, !s.members.suspended(s.clock.steadyMs()).isEmpty());
    // Count and page take the same asker and filter; if they differed, the page count would not
    // fit the rows.
    const qint64 total = list.count(call.member, req->filter);
    XmlWriter xml(u"inscrits"_s);
    xml.begin(u"page"_s);
    // Rounds up: were the page size 20, 41 members would give (41 + 19) / 20 = 3 pages, and no
    // members give 0.
    xml.field(
        u"nbrepage"_s, QString::number((total + MemberList::PageSize - 1) / MemberList::PageSize));
    xml.field(u"numero"_s, QString::number(req->page));
    xml.end();
    const int year = s.clock.now().date().year();
    for (const MemberList::Row &row : list.page(call.member, req->filter, req->page)) {
        xml.begin(u"profil"_s);
        xml.field(u"pseudo"_s, row.member.pseudo);
        xml.field(u"indice"_s, QString::number(row.member.id));
        xml.field(u"photo"_s, s.members.listPhotoUrl(row.member));
        xml.field(u"region"_s, row.member.region);
        xml.field(u"genre"_s, row.member.genre);
        xml.field(u"age"_s, QString::number(year - row.birthYear));
        xml.field(u"ville"_s, row.ville);
        xml.end();
    }
    return Reply::xml(xml.finish());
}

// Needs neither the caller nor the database: the regions come from the shipped commune data.
QHttpServerResponse regionale(Call &)
{
    QJsonArray regions;
    for (const Communes::Region &region : Communes::shipped().regions()) {
        regions.append(
            QJsonObject { { u"nom_region"_s, region.name }, { u"code_region"_s, region.code } });
    }
    return Reply::json(regions);
}

/// "un" while the asker's last mail to `other` is unread, "zero" otherwise.
QHttpServerResponse lastMailState(Call &call, std::optional<qint64> other)
{
    // The callers pass on whatever they could read, so this one check covers a missing parameter,
    // an unknown name and a number with no account behind it.
    if (!other || !call.services.members.exists(*other))
        return Reply::notFound();
    Database &db = call.services.db;
    // No mail at all gives an invalid value and is answered "zero", the same as a mail that was
    // read.
    const QVariant read = db.scalar(Sql::lastMailRead, { call.member, *other });
    // Across a block the last mail stays unread, as with a member who does not read.
    const bool unread = (read.isValid() && read.toInt() == 0) || Ops::apart(call, *other);
    return Reply::json(QJsonObject { { u"message"_s, unread ? u"un"_s : u"zero"_s } });
}

QHttpServerResponse listMailState(Call &call)
{
    return lastMailState(call, Ops::memberNamed(call, u"destinataire"_s));
}

QHttpServerResponse searchMailState(Call &call)
{
    return lastMailState(call, call.params.number(u"indicepseudo"_s));
}

QHttpServerResponse crushMailState(Call &call)
{
    // Here the number wins and the name is the fallback, the reverse of the order used when
    // sending a mail.
    auto other = call.params.number(u"dataindice"_s);
    if (!other)
        other = Ops::memberNamed(call, u"datapseudo"_s);
    return lastMailState(call, other);
}

QHttpServerResponse recuppseudo(Call &call)
{
    Services &s = call.services;
    QJsonArray found;
    // Fetched once before the loop, so hidden members are dropped from the results without a query
    // for each.
    const QSet<qint64> blocked = Ops::hiddenFrom(call);
    for (const MemberSummary &m :
        MemberList(s.db).search(call.member, call.params.text(u"pseudo"_s))) {
        if (blocked.contains(m.id))
            continue;
        found.append(
            QJsonObject { { u"genre"_s, m.genre }, { u"photoa"_s, s.members.listPhotoUrl(m) },
                { u"pseudo"_s, m.pseudo }, { u"indice"_s, QString::number(m.id) } });
    }
    return Reply::json(found);
}

QHttpServerResponse voirprofil(Call &call)
{
    const auto other = Ops::memberNamed(call, u"pseudo"_s);
    // The name and the profile are tested together: an unknown name and a member without a profile
    // both end as not found.
    const auto p = other ? call.services.members.profile(*other) : std::nullopt;
    if (!p)
        return Reply::notFound();
    Services &s = call.services;
    // Looking at one's own profile leaves no visit, and neither does a look across a block. The
    // profile itself is still shown in that case.
    if (*other != call.member && !Ops::apart(call, *other))
        s.db.run(Sql::recordVisit, { *other, call.member, s.clock.epochSeconds() });
    // The four entries read below are indexed directly, so photoUrls has to return at least four.
    const auto photos = s.members.photoUrls(*other, p->photos);
    // Genres "1" and "3" are spoken of as "Il", any other as "Elle".
    const bool man = p->genre == "1"_L1 || p->genre == "3"_L1;
    return Reply::json(QJsonObject { { u"pseudo"_s, p->pseudo },
        { u"indice"_s, QString::number(*other) }, { u"photoa"_s, photos[0] },
        { u"photob"_s, photos[1] }, { u"photoc"_s, photos[2] }, { u"photod"_s, photos[3] },
        { u"pays"_s, u"France"_s }, { u"region"_s, p->region }, { u"ville"_s, p->ville },
        { u"sex"_s, man ? u"Il"_s : u"Elle"_s },
        { u"age"_s, QString::number(s.clock.now().date().year() - p->birthYear) },
        { u"origines"_s, Labels::label(Attribute::Origine, p->origine) },
        { u"religions"_s, Labels::label(Attribute::Religion, p->religion) },
        { u"cheveuxx"_s, Labels::label(Attribute::Cheveux, p->cheveux) },
        { u"yeuxx"_s, Labels::label(Attribute::Yeux, p->yeux) }, { u"tailles"_s, p->taille },
        { u"poidss"_s, p->poids }, { u"fumeurs"_s, Labels::label(Attribute::Fumeur, p->fumeur) },
        { u"sportifs"_s, Labels::label(Attribute::Sportif, p->sportif) },
        { u"interets"_s, Labels::label(Attribute::Interet, p->interet) },
        { u"matrimoniales"_s, Labels::label(Attribute::Matrimoniale, p->matrimoniale) },
        { u"enfantss"_s, Labels::label(Attribute::Enfants, p->enfants) },
        { u"professions"_s, p->profession }, { u"descriptions"_s, p->description },
        { u"bloque"_s, Blocks::blocks(s.db, call.member, *other) ? 1 : 0 } });
}

// Records a crush once. The answer's ligne is 1 when it had been sent before and 0 when it is
// taken as new.
QHttpServerResponse requetecoupdecoeur(Call &call)
{
    const auto other = Ops::memberNamed(call, u"pseudo"_s);
    if (!other)
        return Reply::notFound();
    if (*other == call.member)
        return Reply::badRequest();
    if (auto refused = Ops::refusedAcrossOwnBlock(call, *other, u"ligne"_s))
        return std::move(*refused);
    Database &db = call.services.db;
    // Asked before anything is written, so a repeated crush does not renew the time of the first.
    // With no row the value converts to 0 and the handler goes on.
    if (db.scalar(Sql::crushSent, { *other, call.member }).toInt() == 1)
        return Reply::json(QJsonObject { { u"ligne"_s, 1 } });
    // Across the other's block the crush is answered as sent and never recorded.
    if (Ops::apart(call, *other))
        return Reply::json(QJsonObject { { u"ligne"_s, 0 } });
    // The member receiving the crush is bound first and the asker second, as for a visit in
    // voirprofil.
    db.run(Sql::recordCrush, { *other, call.member, call.services.clock.epochSeconds() });
    return Reply::json(QJsonObject { { u"ligne"_s, 0 } });
}

// Lists the members who showed interest in the asker, with the day and hour in the server's local
// time. Those hidden from him or without a summary are skipped, so the list may be shorter than
// the stored rows.
QHttpServerResponse coupdefoudre(Call &call)
{
    Services &s = call.services;
    QList<std::pair<qint64, qint64>> visits;
    QSqlQuery &rows = s.db.run(Sql::interestsOf, { call.member });
    const Columns columns(rows);
    const int visitor = columns[u"visitor_id"_s], seen = columns[u"seen_at"_s];
    while (rows.next())
        visits.append({ rows.value(visitor).toLongLong(), rows.value(seen).toLongLong() });
    // Finished before hiddenFrom and the member lookups, so those calls run with no cursor open.
    rows.finish();
    QJsonArray entries;
    const QSet<qint64> blocked = Ops::hiddenFrom(call);
    for (const auto &[visitor, at] : visits) {
        if (blocked.contains(visitor))
            continue;
        const auto m = s.members.summary(visitor);
        if (!m)
            continue;
        const QDateTime when = QDateTime::fromSecsSinceEpoch(at);
        entries.append(QJsonObject { { u"genrevisiteur"_s, m->genre },
            { u"pseudovisiteur"_s, m->pseudo }, { u"datejour"_s, when.toString(u"dd/MM/yyyy"_s) },
            { u"heurejour"_s, when.toString(u"HH:mm"_s) },
            { u"image"_s, s.members.listPhotoUrl(*m) },
            { u"indicevisiteur"_s, QString::number(visitor) } });
    }
    return Reply::json(entries);
}

QHttpServerResponse supprimepseudo(Call &call)
{
    const auto other = Ops::memberNamed(call, u"pseudo"_s);
    if (!other)
        return Reply::notFound();
    // The number of rows touched is not looked at, so hiding an entry that is already hidden or
    // never existed also answers ok.
    call.services.db.run(Sql::hideInterest, { call.member, *other });
    return Reply::ok();
}

} // namespace

// Three names ask about the last mail and share lastMailState, each with its own parameter for the
// other member. Only the crush and the hiding of an entry are wrapped in remembered.
void addMemberListOperations(Operations &ops)
{
    ops.push_back(memberOp(u"inscrits"_s, inscrits));
    ops.push_back(memberOp(u"regionale"_s, regionale));
    ops.push_back(memberOp(u"lesinscrits/nbremessages"_s, listMailState));
    ops.push_back(memberOp(u"recherche/nbremessages"_s, searchMailState));
    ops.push_back(memberOp(u"coupdecoeur/infomessage"_s, crushMailState));
    ops.push_back(memberOp(u"recuppseudo"_s, recuppseudo));
    ops.push_back(memberOp(u"voirprofil/recupprofil"_s, voirprofil));
    ops.push_back(remembered(memberOp(u"requetecoupdecoeur"_s, requetecoupdecoeur)));
    ops.push_back(memberOp(u"coupdefoudre"_s, coupdefoudre));
    ops.push_back(remembered(memberOp(u"supprimepseudo"_s, supprimepseudo)));
}
