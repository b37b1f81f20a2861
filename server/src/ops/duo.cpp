// Duo requests, the limit of three, and the duo itself.
#include "common.h"
#include "core/clock.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "core/xmlwriter.h"
#include "domain/blocks.h"
#include "domain/duos.h"
#include "domain/members.h"
#include "domain/pollcache.h"
#include "live/roomstate.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_live.h"

using namespace Qt::StringLiterals;

namespace {

// Compared with the count before the new request: at 2 a third is placed, at 3 it is refused.
constexpr int MaxPending = 3;

/// Places a duo request unless it was placed already, the asker is at the limit or the other
/// member is in a duo; `nbreduo` counts the requests pending before this one.
QHttpServerResponse placeRequest(Call &call, qint64 other)
{
    if (other == call.member)
        return Reply::badRequest(u"duo avec soi-meme"_s);
    Database &db = call.services.db;
    const qint64 pending = db.scalar(Sql::countPendingDuos, { call.member }).toLongLong();
    // `pending` is captured before any insertion, so a third request that is placed answers
    // `nbreduo` 2, while one refused at the limit answers 3. With both flags at 0, that number is
    // all that separates the two.
    auto answer = [pending](int already, int busy) {
        return Reply::json(QJsonObject {
            { u"dejaduo"_s, already }, { u"nbreduo"_s, pending }, { u"duoencours"_s, busy } });
    };
    // Comes before the limit, so a member with three requests who asks one of the same people
    // again hears that it is already placed, not that he has too many.
    if (db.scalar(Sql::pendingDuoTo, { call.member, other }).isValid())
        return answer(1, 0);
    if (pending >= MaxPending)
        return answer(0, 0);
    if (call.services.duos.activeOf(other))
        return answer(0, 1);
    // Across a block the request is answered as placed and never reaches the other member,
    // who looks like one who does not answer.
    if (Ops::apart(call, other))
        return answer(0, 0);
    db.run(Sql::insertDuo, { call.member, other, call.services.clock.epochSeconds() });
    // The other member is the one who must see the request, so it is his kept polls that are out
    // of date, and only once the row is there.
    call.services.polls.changed(db, other);
    return answer(0, 0);
}

QHttpServerResponse demandeduolive(Call &call)
{
    const auto other = Ops::memberNamed(call, u"pseudo"_s);
    return other ? placeRequest(call, *other) : Reply::notFound();
}

// Withdraws the asker's request to `other`. It may be called when there is nothing left to delete,
// which the combined operation below counts on when abandonduo got there first.
void abandon(Call &call, qint64 other)
{
    call.services.db.run(Sql::deletePendingDuoTo, { call.member, other });
    call.services.polls.changed(call.services.db, other);
}

// Sent right after abandonduo on the same tap: it abandons too, whichever arrives first.
QHttpServerResponse demandeduoliveAfterAbandon(Call &call)
{
    // Found before anything is dropped, so an unknown new pseudonym leaves the old request in
    // place.
    const auto other = Ops::memberNamed(call, u"pseudo"_s);
    if (!other)
        return Reply::notFound();
    // Has to come before `placeRequest`, which counts again: with three pending, dropping one
    // leaves 2 and the new request fits. A missing or unknown `abandon` is passed over.
    if (const auto dropped = Ops::memberNamed(call, u"abandon"_s))
        abandon(call, *dropped);
    return placeRequest(call, *other);
}

QHttpServerResponse troisdemandes(Call &call)
{
    Services &s = call.services;
    QList<qint64> asked;
    QSqlQuery &rows = s.db.run(Sql::pendingDuosOfRequester, { call.member });
    const int recipient = Columns(rows)[u"recipient_id"_s];
    while (rows.next())
        asked.append(rows.value(recipient).toLongLong());
    // All ids are read and the query closed before the summaries are looked up, so it does not
    // stay open across other storage calls.
    rows.finish();
    XmlWriter xml(u"troisdemandes"_s);
    int n = 0;
    for (qint64 id : asked) {
        const auto member = s.members.summary(id);
        if (!member)
            continue;
        // The number goes up only for members actually written, so the element names have no gaps:
        // if the second of three is not found, the others are `reponse1` and `reponse2`.
        xml.begin(u"reponse"_s + QString::number(++n));
        xml.field(u"photo"_s, s.members.listPhotoUrl(*member));
        xml.field(u"destinataire"_s, member->pseudo);
        xml.field(u"indicedestinataire"_s, QString::number(id));
        xml.end();
    }
    return Reply::xml(xml.finish());
}

QHttpServerResponse abandonduo(Call &call)
{
    // The id that troisdemandes gave out is preferred; the pseudonym is looked up only when no id
    // can be read.
    std::optional<qint64> other = call.params.number(u"indicedestinataire"_s);
    if (!other)
        other = Ops::memberNamed(call, u"destinataire"_s);
    if (!other)
        return Reply::notFound();
    abandon(call, *other);
    return Reply::ok();
}

/// The asker's duo with `partenaire`, counted as a sign of life of his duo screen.
std::optional<Duo> currentDuo(Call &call)
{
    const auto partner = Ops::memberNamed(call, u"partenaire"_s);
    if (!partner)
        return std::nullopt;
    // Only a duo with the named partner counts, so a screen left open on an earlier partner does
    // not keep a newer duo alive.
    auto duo = call.services.duos.activeWith(call.member, *partner);
    if (duo)
        call.services.duos.beat(*duo, call.member);
    return duo;
}

// The flag reads backwards: 0 while the duo goes on, 1 once there is none. The poll is itself a
// sign of life, through `currentDuo`.
QHttpServerResponse quitter2duo(Call &call)
{
    return Reply::json(QJsonObject { { u"duoaccepte"_s, currentDuo(call) ? 0 : 1 } });
}

/// The duo's lines, polled every second by both members: kept for each until a line is added.
QStringList duoLines(Services &s, qint64 member, qint64 duo)
{
    const PollCache::Lookup kept = s.polls.find(member, PollCache::DuoLines);
    if (kept.value) {
        const QVariantList pair = kept.value->toList();
        // The cache is keyed by member, not by duo, so the duo's id is kept beside the lines.
        // Without this test, a member who goes from duo 12 to duo 15 could be shown the lines of
        // 12.
        if (pair.value(0).toLongLong() == duo)
            return pair.value(1).toStringList();
    }
    QStringList lines = s.room.duoLines(duo);
    // The generation is the one seen at the lookup, before the lines were read, so they are not
    // kept under a later one if a line was added meanwhile.
    s.polls.keep(member, PollCache::DuoLines, kept.generation, QVariantList { duo, lines });
    return lines;
}

QHttpServerResponse conversationduo(Call &call)
{
    const auto duo = currentDuo(call);
    QJsonArray lines;
    if (!duo)
        return Reply::json(lines);
    Services &s = call.services;
    // The heading is built for each answer and not stored: two stored lines give three entries,
    // and a duo with no lines yet still gives one. An empty array therefore means that there is no
    // duo.
    lines.append(QJsonObject { { u"message"_s,
        u"Duo entre %1 et %2"_s.arg(
            s.members.pseudo(duo->requester), s.members.pseudo(duo->recipient)) } });
    for (const QString &body : duoLines(s, call.member, duo->id))
        lines.append(QJsonObject { { u"message"_s, body } });
    return Reply::json(lines);
}

// Does not end the duo: it only counts as a sign of life, and answers ok even without one. Ending
// it is left to quitterduo.
QHttpServerResponse deconnexionduo(Call &call)
{
    currentDuo(call);
    return Reply::ok();
}

QHttpServerResponse envoimessageduo(Call &call)
{
    const auto text = Ops::nonEmpty(call, u"message"_s);
    if (!text)
        return Reply::badRequest();
    const auto duo = currentDuo(call);
    if (!duo)
        return Reply::notFound(u"pas de duo"_s);
    // The author is written into the line itself, as in "Lune : bonjour", so a later change of
    // pseudonym would not alter stored lines.
    const QString line = call.services.members.pseudo(call.member) + u" : "_s + *text;
    Services &s = call.services;
    s.room.addDuoLine(duo->id, Ops::brText(line), s.clock.epochSeconds(), call.requestId);
    // Each member has his own kept copy of the lines, so both must be told, the sender included,
    // and only after the line is added.
    s.polls.changed(s.db, duo->requester, PollCache::DuoLines);
    s.polls.changed(s.db, duo->recipient, PollCache::DuoLines);
    return Reply::ok();
}

QHttpServerResponse quitterduo(Call &call)
{
    // Without a current duo this still answers ok, so the second of the two members to leave gets
    // no error.
    if (const auto duo = currentDuo(call))
        call.services.duos.end(*duo);
    return Reply::ok();
}

} // namespace

void addDuoOperations(Operations &ops)
{
    ops.push_back(remembered(memberOp(u"demandeduolive"_s, demandeduolive)));
    // Ends in the same name as the operation above but has its own handler, which also drops a
    // request.
    ops.push_back(remembered(
        memberOp(u"plusdetroisdemandesduo/demandeduolive"_s, demandeduoliveAfterAbandon)));
    ops.push_back(memberOp(u"troisdemandes"_s, troisdemandes));
    ops.push_back(remembered(memberOp(u"abandonduo"_s, abandonduo)));
    ops.push_back(memberOp(u"quitter2duo"_s, quitter2duo));
    ops.push_back(memberOp(u"conversationduo"_s, conversationduo));
    ops.push_back(memberOp(u"deconnexionduo"_s, deconnexionduo));
    ops.push_back(remembered(memberOp(u"envoimessageduo"_s, envoimessageduo)));
    ops.push_back(remembered(memberOp(u"quitterduo"_s, quitterduo)));
}
