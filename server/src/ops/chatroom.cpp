// The chat room: who is in it, its messages, and who watches whose webcam.
#include "common.h"
#include "core/clock.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "core/xmlwriter.h"
#include "domain/blocks.h"
#include "domain/members.h"
#include "domain/pollcache.h"
#include "live/livestate.h"
#include "live/roomstate.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_community.h"

using namespace Qt::StringLiterals;

namespace {

/// The members still connected among `ids`.
QList<qint64> presentIds(Services &s, QList<qint64> ids)
{
    // Works on its own copy of the list, so the room's list is left as it was.
    ids.removeIf([&s](qint64 id) { return !s.presence.isPresent(id); });
    return ids;
}

// Entering is not enough to be listed: recuperationpseudo also wants the member present and not
// hidden from the asker.
QHttpServerResponse insertionpseudodanschatroom(Call &call)
{
    call.services.room.enter(call.member, call.services.clock.epochSeconds());
    return Reply::ok();
}

QHttpServerResponse camoupascam(Call &call)
{
    const QString cam = call.params.text(u"cam"_s);
    // The value is handed to the room as text, and ilaunecamoupas later compares what the room
    // returns with "1", so nothing but these two spellings may get in.
    if (cam != "0"_L1 && cam != "1"_L1)
        return Reply::badRequest();
    call.services.room.setCam(call.member, cam);
    return Reply::ok();
}

// Narrows the room's members to those connected, then to those the asker may see, and only then
// loads their summaries, in one call for the whole list. The asker is not taken out, unlike in
// quelpseudomematte.
QHttpServerResponse recuperationpseudo(Call &call)
{
    Services &s = call.services;
    XmlWriter xml(u"chatroom"_s);
    const QSet<qint64> blocked = Ops::hiddenFrom(call);
    QList<qint64> shown = presentIds(s, s.room.members());
    shown.removeIf([&](qint64 id) { return blocked.contains(id); });
    const QHash<qint64, MemberSummary> members = s.members.summaries(shown);
    for (qint64 id : std::as_const(shown)) {
        const auto member = members.constFind(id);
        // A member whose summary did not come back is left out of the list.
        if (member == members.cend())
            continue;
        xml.begin(u"reponse"_s);
        xml.field(u"pseudo"_s, member->pseudo);
        xml.field(u"photo"_s, s.members.listPhotoUrl(*member));
        xml.end();
    }
    return Reply::xml(xml.finish());
}

/// The board's last 50 lines, newest first, as three values a line: pseudonym, text, author.
QVariantList boardLines(Services &s)
{
    // Every member in the room asks for it every two seconds; kept until a line is added.
    return s.polls
        .value(PollCache::Room, PollCache::RoomBoard,
            [&] {
                // A flat list, so two lines make six values; whoever reads it must step by three
                // and keep this order. The same list serves every asker, so no block may be
                // applied here. The author's id is kept for that purpose and does not reach the
                // client.
                QVariantList values;
                QSqlQuery &rows = s.db.run(Sql::lastRoomMessages);
                const Columns columns(rows);
                const int pseudo = columns[u"pseudo"_s], body = columns[u"body"_s],
                          author = columns[u"member_id"_s];
                while (rows.next())
                    values << rows.value(pseudo).toString() << rows.value(body).toString()
                           << rows.value(author).toLongLong();
                rows.finish();
                return values;
            })
        .toList();
}

// Takes the shared board, drops the lines of members hidden from this asker and turns the order
// round. Hidden lines are not replaced by older ones, so he may get fewer than 50.
QHttpServerResponse recuperationmessages(Call &call)
{
    QJsonArray lines;
    const QSet<qint64> blocked = Ops::hiddenFrom(call);
    const QVariantList board = boardLines(call.services);
    // The bound lets only whole triples through: with six values, `i` takes 0 and 3.
    for (qsizetype i = 0; i + 2 < board.size(); i += 3) {
        if (blocked.contains(board[i + 2].toLongLong()))
            continue;
        // The board is newest first and each line goes in front of the previous one, so the answer
        // runs from oldest to newest: C, B, A becomes A, B, C.
        lines.prepend(QJsonObject {
            { u"pseudo"_s, board[i].toString() }, { u"message"_s, board[i + 1].toString() } });
    }
    return Reply::json(lines);
}

QHttpServerResponse jenvoimonmessage(Call &call)
{
    const auto text = Ops::nonEmpty(call, u"message"_s);
    if (!text)
        return Reply::badRequest();
    Services &s = call.services;
    s.db.run(Sql::insertRoomMessage, { call.member, Ops::brText(*text), s.clock.epochSeconds() });
    // Must follow the insertion: announced earlier, a poll could reload the board without the new
    // line and keep it.
    s.polls.changed(s.db, PollCache::Room);
    return Reply::ok();
}

QHttpServerResponse ilaunecamoupas(Call &call)
{
    // A member watches through one of two named slots, and the name goes to the room as it is, so
    // any other is refused.
    const QString slot = call.params.text(u"infocam"_s);
    if (slot != "cam1"_L1 && slot != "cam2"_L1)
        return Reply::badRequest();
    const auto picked = Ops::memberNamed(call, u"pseudo"_s);
    if (!picked)
        return Reply::notFound();
    Services &s = call.services;
    // Across a block the picked member looks gone: no watch row, no camera.
    if (Ops::apart(call, *picked))
        return Reply::json(QJsonObject { { u"ligne"_s, 0 } });
    // The watch is recorded before the presence test, so it stands even when the answer is 0. The
    // answer is 1 only if the picked member is connected and his camera is on.
    const QString cam = s.room.watch(call.member, slot, *picked);
    const bool camera = s.presence.isPresent(*picked) && cam == "1"_L1;
    return Reply::json(QJsonObject { { u"ligne"_s, camera ? 1 : 0 } });
}

// The reverse of ilaunecamoupas: who has the asker's camera in a slot. Members who have gone,
// those hidden from him and the asker himself are left out.
QHttpServerResponse quelpseudomematte(Call &call)
{
    Services &s = call.services;
    QJsonArray watchers;
    const QSet<qint64> blocked = Ops::hiddenFrom(call);
    QList<qint64> shown = presentIds(s, s.room.watchersOf(call.member));
    shown.removeIf([&](qint64 id) { return id == call.member || blocked.contains(id); });
    const QHash<qint64, MemberSummary> members = s.members.summaries(shown);
    for (qint64 id : std::as_const(shown))
        watchers.append(QJsonObject { { u"pseudo"_s, members.value(id).pseudo } });
    return Reply::json(watchers);
}

QHttpServerResponse effacerpseudoduchatroom(Call &call)
{
    call.services.room.leave(call.member);
    return Reply::ok();
}

} // namespace

// Operations that change the room are `remembered`, so a resend gets the kept answer; the three
// lists are polled and read afresh.
void addChatroomOperations(Operations &ops)
{
    ops.push_back(
        remembered(memberOp(u"insertionpseudodanschatroom"_s, insertionpseudodanschatroom)));
    ops.push_back(remembered(memberOp(u"camoupascam"_s, camoupascam)));
    ops.push_back(memberOp(u"recuperationpseudo"_s, recuperationpseudo));
    ops.push_back(memberOp(u"recuperationmessages"_s, recuperationmessages));
    ops.push_back(remembered(memberOp(u"jenvoimonmessage"_s, jenvoimonmessage)));
    ops.push_back(remembered(memberOp(u"ilaunecamoupas"_s, ilaunecamoupas)));
    ops.push_back(memberOp(u"quelpseudomematte"_s, quelpseudomematte));
    ops.push_back(remembered(memberOp(u"effacerpseudoduchatroom"_s, effacerpseudoduchatroom)));
}
