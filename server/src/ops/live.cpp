// The live lobby, live messages, their notices and the answers to duo requests.
#include "common.h"
#include "core/clock.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "core/xmlwriter.h"
#include "domain/blocks.h"
#include "domain/duos.h"
#include "domain/lobbyrows.h"
#include "domain/members.h"
#include "domain/pollcache.h"
#include "live/livestate.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_live.h"

using namespace Qt::StringLiterals;

namespace {

// Serves the live lobby and one-to-one live messages through handlers that addLiveOperations
// registers by name. Texts and notices are rows of the same store, told apart by Kind, so ignoring
// a message or refusing a duo reaches the other member as a row in a later messages answer.
// Handlers that delete by `indice` first pass it through ownRow, and the two duo answers find
// their request through requestToMe. Handlers that insert or delete live rows then tell the poll
// cache which members are affected, because lobbyMessageCount reads its count through that cache.
enum Kind { Text = 0, IgnoredNotice = 1, RefusalNotice = 2 };
// Caps the rows of one lobby answer, not the count sent with them: with 620 members left to show,
// nbreconnectes says 620 and only the first 500 are passed on for rows.
constexpr int MaxLobbyRows = 500;

// The lobby rows come as ready-made bytes from s.lobbyRows, so they are spliced into the finished
// document instead of going through the writer. The asker and the members hidden from him are
// removed before the count is taken, so neither the count nor the rows include them.
QHttpServerResponse dialoguedirect(Call &call)
{
    Services &s = call.services;
    QList<qint64> present = s.presence.presentMembers();
    present.removeAll(call.member);
    const QSet<qint64> blocked = Ops::hiddenFrom(call);
    present.removeIf([&](qint64 id) { return blocked.contains(id); });
    XmlWriter xml(u"dialoguedirect"_s);
    xml.begin(u"reponseconnectes"_s);
    xml.field(u"nbreconnectes"_s, QString::number(present.size()));
    xml.end();
    // The rows go inside the root, which the writer has just closed (and ended the line).
    QByteArray body = xml.finish();
    // Must spell the same root name as the one given to the writer above, because the split point
    // is found by searching for this tag.
    const QByteArray close = "</dialoguedirect>";
    // The last match is the root's own closing tag. Everything from there on, line end included,
    // is kept in tail and put back after the rows.
    const qsizetype end = body.lastIndexOf(close);
    const QByteArray tail = body.mid(end);
    body.truncate(end);
    body += s.lobbyRows.rows(present.mid(0, MaxLobbyRows), s.members, s.clock.steadyMs());
    return Reply::xml(body + tail);
}

// Tells a requester that his duo request was accepted. The answer is 2 only while he is the one
// who asked and the duo is not yet marked joined; no duo, the recipient's side and a joined duo
// all give 0.
QHttpServerResponse duoaccepte(Call &call)
{
    const auto duo = call.services.duos.activeOf(call.member);
    if (!duo || duo->requester != call.member || duo->joined)
        return Reply::json(QJsonObject { { u"duoaccepte"_s, 0 } });
    return Reply::json(QJsonObject { { u"duoaccepte"_s, 2 },
        { u"destinataire"_s, call.services.members.pseudo(duo->recipient) },
        { u"indicedestinataire"_s, QString::number(duo->recipient) } });
}

QHttpServerResponse lobbyMessageCount(Call &call)
{
    Services &s = call.services;
    // The query is handed over as a callable, so it is the cache that runs it. This is why the
    // handlers that insert or delete live rows call polls.changed for the members concerned.
    const auto read = [&] {
        return s.db.scalar(Sql::countLobbyRows, { call.member, call.member });
    };
    const qint64 count = s.polls.value(call.member, PollCache::LobbyCount, read).toLongLong();
    return Reply::json(QJsonObject { { u"nombremessage"_s, count } });
}

QHttpServerResponse lecontacterlive(Call &call)
{
    const auto other = Ops::memberNamed(call, u"pseudo"_s);
    if (!other)
        return Reply::notFound();
    Database &db = call.services.db;
    // Three outcomes matter here: no row gives an invalid value and counts as nothing unread, 0 is
    // a message not yet listed to the other member, and any other value is one already listed. So
    // lu is 1 while the last message waits, and 0 when none was found and no block applies.
    const QVariant listed = db.scalar(Sql::lastTextListed, { call.member, *other });
    // Across a block the last message stays unread, as with a member who does not read.
    const bool unread = (listed.isValid() && listed.toInt() == 0) || Ops::apart(call, *other);
    const bool asked = db.scalar(Sql::pendingDuoTo, { call.member, *other }).isValid();
    return Reply::json(
        QJsonObject { { u"lu"_s, unread ? 1 : 0 }, { u"dejaduo"_s, asked ? 1 : 0 } });
}

// The order of the checks decides the answer: an unknown name is not found, an empty text or a
// message to oneself is a bad request, and the asker's own block is refused openly. Only then
// comes the silent drop; placed earlier, it could answer as delivered to a member who should be
// told of his own block.
QHttpServerResponse areacontacter(Call &call)
{
    const auto other = Ops::memberNamed(call, u"pseudo"_s);
    const auto text = Ops::nonEmpty(call, u"message"_s);
    if (!other)
        return Reply::notFound();
    if (!text || *other == call.member)
        return Reply::badRequest();
    // A QHttpServerResponse cannot be copied, so it has to be moved out of the optional.
    if (auto refused = Ops::refusedAcrossOwnBlock(call, *other))
        return std::move(*refused);
    // Across the other's block the message is dropped and answered as delivered.
    if (Ops::apart(call, *other))
        return Reply::ok();
    call.services.db.run(Sql::insertLive,
        { call.member, *other, Text, Ops::brText(*text), call.services.clock.epochSeconds() });
    call.services.polls.changed(call.services.db, *other);
    return Reply::ok();
}

void addRow(
    XmlWriter &xml, Services &s, const MemberSummary &author, const QString &message, qint64 id)
{
    xml.begin(u"messagedirect"_s);
    xml.field(u"auteur"_s, author.pseudo);
    xml.field(u"message"_s, message);
    xml.field(u"photo"_s, s.members.listPhotoUrl(author));
    xml.field(u"indice"_s, QString::number(id));
    xml.end();
}

// Lists pending duo requests first, then the live rows, and finally marks the rows listed.
// Fetching is therefore not a pure read: the mark is set only after the rows have been collected.
QHttpServerResponse messages(Call &call)
{
    Services &s = call.services;
    XmlWriter xml(u"messages"_s);
    const QSet<qint64> blocked = Ops::hiddenFrom(call);
    QList<qint64> requesters;
    // The ids are copied out and the statement finished before the loop looks members up, so no
    // cursor stays open while other code uses the database. The live rows below are handled the
    // same way.
    QSqlQuery &duos = s.db.run(Sql::pendingDuosForRecipient, { call.member });
    const int requester = Columns(duos)[u"requester_id"_s];
    while (duos.next())
        requesters.append(duos.value(requester).toLongLong());
    duos.finish();
    for (qint64 id : requesters) {
        // A duo request has no live row, hence indice 0. It is answered by the author's name,
        // through requestToMe, and not by a row number.
        if (const auto author = s.members.summary(id))
            addRow(xml, s, *author, author->pseudo + u" vous a demande en duo"_s, 0);
    }
    struct Row {
        qint64 id, sender;
        int kind;
        QString body;
    };
    QList<Row> rows;
    QSqlQuery &live = s.db.run(Sql::liveForRecipient, { call.member });
    const Columns columns(live);
    const int id = columns[u"id"_s], sender = columns[u"sender_id"_s], kind = columns[u"kind"_s],
              body = columns[u"body"_s];
    while (live.next()) {
        rows.append({ live.value(id).toLongLong(), live.value(sender).toLongLong(),
            live.value(kind).toInt(), live.value(body).toString() });
    }
    live.finish();
    for (const Row &row : rows) {
        if (blocked.contains(row.sender))
            continue;
        const auto author = s.members.summary(row.sender);
        if (!author)
            continue;
        // Notices are stored without a body; their wording is made here from the kind and, for a
        // refusal, the sender's current pseudo. Any other kind shows the body as stored, which
        // went through brText when it was written.
        const QString text = row.kind == IgnoredNotice ? u"a ignore votre message"_s
            : row.kind == RefusalNotice ? author->pseudo + u" a refuse votre demande de duo"_s
                                        : row.body;
        addRow(xml, s, *author, text, row.id);
    }
    s.db.run(Sql::markLiveListed, { call.member });
    return Reply::xml(xml.finish());
}

/// The asker's own live row of the given kind, named by `indice`: its sender.
std::optional<qint64> ownRow(Call &call, int kind)
{
    // The lookup binds the asker as well as the id, and the kind must agree too. A missing number,
    // a row not found for him and a row of another kind all come back as nullopt, so callers
    // answer not found without telling them apart.
    const auto id = call.params.number(u"indice"_s);
    if (!id)
        return std::nullopt;
    QSqlQuery &row = call.services.db.run(Sql::liveOfRecipient, { *id, call.member });
    std::optional<qint64> sender;
    const Columns columns(row);
    if (row.next() && row.value(columns[u"kind"_s]).toInt() == kind)
        sender = row.value(columns[u"sender_id"_s]).toLongLong();
    row.finish();
    return sender;
}

// Replaces a received text with a notice to its sender. Both steps share one transaction, so the
// message cannot disappear without the notice being stored.
QHttpServerResponse ignorermess(Call &call)
{
    const auto sender = ownRow(call, Text);
    if (!sender)
        return Reply::notFound();
    Database &db = call.services.db;
    db.transaction([&] {
        // The parameter is dereferenced without a check because ownRow returned a sender, which it
        // does only after parsing this same number.
        db.run(Sql::deleteLive, { *call.params.number(u"indice"_s) });
        db.run(Sql::insertLive,
            { call.member, *sender, IgnoredNotice, QString(), call.services.clock.epochSeconds() });
        call.services.polls.changed(db, call.member);
        call.services.polls.changed(db, *sender);
    });
    return Reply::ok();
}

// The kind passed in limits what may go: supprmess can remove only an IgnoredNotice and effaceduo
// only a RefusalNotice, so neither can delete a text even with its right number.
QHttpServerResponse deleteNotice(Call &call, int kind)
{
    if (!ownRow(call, kind))
        return Reply::notFound();
    call.services.db.run(Sql::deleteLive, { *call.params.number(u"indice"_s) });
    call.services.polls.changed(call.services.db, call.member);
    return Reply::ok();
}

QHttpServerResponse supprmess(Call &call)
{
    return deleteNotice(call, IgnoredNotice);
}

QHttpServerResponse effaceduo(Call &call)
{
    return deleteNotice(call, RefusalNotice);
}

/// The pending duo request from the member named `auteur` to the asker.
std::optional<std::pair<qint64, qint64>> requestToMe(Call &call)
{
    const auto requester = Ops::memberNamed(call, u"auteur"_s);
    if (!requester)
        return std::nullopt;
    // Same query as in lecontacterlive with the roles turned round: there the asker is the
    // requester, here he is the recipient.
    const QVariant id = call.services.db.scalar(Sql::pendingDuoTo, { *requester, call.member });
    if (!id.isValid())
        return std::nullopt;
    // First the request's id, then the requester's member id. Both are qint64, so swapping them
    // would compile unnoticed.
    return std::pair { id.toLongLong(), *requester };
}

QHttpServerResponse acceptationduo(Call &call)
{
    const auto request = requestToMe(call);
    if (!request)
        return Reply::notFound();
    Duos &duos = call.services.duos;
    // Neither side may already be in a duo, since activeOf is asked for one duo per member; a
    // conflict leaves the request pending.
    if (duos.activeOf(call.member) || duos.activeOf(request->second))
        return Reply::error(QHttpServerResponse::StatusCode::Conflict, u"deja en duo"_s);
    duos.start(request->first, request->second, call.member);
    return Reply::ok();
}

QHttpServerResponse refusduo(Call &call)
{
    const auto request = requestToMe(call);
    if (!request)
        return Reply::notFound();
    Database &db = call.services.db;
    // The request is deleted by its two members and not by its id. The notice carries the refuser
    // as sender, which lets messages put his pseudo in the text.
    db.transaction([&] {
        db.run(Sql::deletePendingDuoTo, { request->second, call.member });
        db.run(Sql::insertLive,
            { call.member, request->second, RefusalNotice, QString(),
                call.services.clock.epochSeconds() });
        call.services.polls.changed(db, call.member);
        call.services.polls.changed(db, request->second);
    });
    return Reply::ok();
}

QHttpServerResponse arearepondrelive(Call &call)
{
    const auto other = Ops::memberNamed(call, u"auteur"_s);
    const auto text = Ops::nonEmpty(call, u"textearea"_s);
    if (!other)
        return Reply::notFound();
    if (!text || *other == call.member)
        return Reply::badRequest();
    // Only the new text has to be non-empty. The previous message is appended directly behind it,
    // with no separator added here, and brText then treats the two as one body.
    const QString body = Ops::brText(*text + call.params.text(u"messageprecedent"_s));
    if (auto refused = Ops::refusedAcrossOwnBlock(call, *other))
        return std::move(*refused);
    // A missing indice, or one that is not a text addressed to the asker, does not fail the reply:
    // it is still sent, and nothing is deleted.
    const bool answeredMine = call.params.has(u"indice"_s) && ownRow(call, Text);
    Database &db = call.services.db;
    const bool held = Ops::apart(call, *other);
    db.transaction([&] {
        // When the reply is held back, the message it answers is still deleted below, so the asker
        // sees the same result as after a delivered reply.
        if (!held)
            db.run(Sql::insertLive,
                { call.member, *other, Text, body, call.services.clock.epochSeconds() });
        if (answeredMine)
            db.run(Sql::deleteLive, { *call.params.number(u"indice"_s) });
        call.services.polls.changed(db, call.member);
        call.services.polls.changed(db, *other);
    });
    return Reply::ok();
}

} // namespace

// The handlers that send, ignore, delete or answer a duo are wrapped in remembered; the lobby, the
// states and the message list are not. ignorermess and ignorer are two names for one handler.
void addLiveOperations(Operations &ops)
{
    ops.push_back(memberOp(u"dialoguedirect"_s, dialoguedirect));
    ops.push_back(memberOp(u"duoaccepte"_s, duoaccepte));
    ops.push_back(memberOp(u"login/nbremessages"_s, lobbyMessageCount));
    ops.push_back(memberOp(u"lecontacterlive"_s, lecontacterlive));
    ops.push_back(remembered(memberOp(u"areacontacter"_s, areacontacter)));
    ops.push_back(memberOp(u"messages"_s, messages));
    ops.push_back(remembered(memberOp(u"ignorermess"_s, ignorermess)));
    ops.push_back(remembered(memberOp(u"ignorer"_s, ignorermess)));
    ops.push_back(remembered(memberOp(u"supprmess"_s, supprmess)));
    ops.push_back(remembered(memberOp(u"effaceduo"_s, effaceduo)));
    ops.push_back(remembered(memberOp(u"acceptationduo"_s, acceptationduo)));
    ops.push_back(remembered(memberOp(u"refusduo"_s, refusduo)));
    ops.push_back(remembered(memberOp(u"arearepondrelive"_s, arearepondrelive)));
}
