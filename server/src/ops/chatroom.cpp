// The chat room: who is in it, its messages, and who watches whose webcam.
#include "app/clock.h"
#include "app/operation.h"
#include "app/reply.h"
#include "app/services.h"
#include "app/xmlwriter.h"
#include "common.h"
#include "domain/blocks.h"
#include "domain/members.h"
#include "domain/pollcache.h"
#include "live/livestate.h"
#include "live/roomstate.h"
#include "storage/database.h"
#include "storage/sql_community.h"

using namespace Qt::StringLiterals;

namespace {

/// The members still connected among `ids`.
QList<qint64> presentIds(Services &s, QList<qint64> ids)
{
    ids.removeIf([&s](qint64 id) { return !s.presence.isPresent(id); });
    return ids;
}

QHttpServerResponse insertionpseudodanschatroom(Call &call)
{
    call.services.room.enter(call.member, call.services.clock.epochSeconds());
    return Reply::ok();
}

QHttpServerResponse camoupascam(Call &call)
{
    const QString cam = call.params.text(u"cam"_s);
    if (cam != "0"_L1 && cam != "1"_L1)
        return Reply::badRequest();
    call.services.room.setCam(call.member, cam);
    return Reply::ok();
}

QHttpServerResponse recuperationpseudo(Call &call)
{
    Services &s = call.services;
    XmlWriter xml(u"chatroom"_s);
    const QSet<qint64> blocked = Blocks::around(s.db, s.polls, call.member);
    for (qint64 id : presentIds(s, s.room.members())) {
        if (blocked.contains(id))
            continue;
        const auto member = s.members.summary(id);
        if (!member)
            continue;
        xml.begin(u"reponse"_s);
        xml.field(u"pseudo"_s, member->pseudo);
        xml.field(u"photo"_s, s.members.listPhotoUrl(*member));
        xml.end();
    }
    return Reply::xml(xml.finish());
}

QHttpServerResponse recuperationmessages(Call &call)
{
    QJsonArray lines;
    const QSet<qint64> blocked = Blocks::around(call.services.db, call.services.polls, call.member);
    QSqlQuery &rows = call.services.db.run(Sql::lastRoomMessages);
    while (rows.next()) {
        if (blocked.contains(rows.value(2).toLongLong()))
            continue;
        lines.prepend(QJsonObject { { u"pseudo"_s, rows.value(0).toString() },
            { u"message"_s, rows.value(1).toString() } });
    }
    rows.finish();
    return Reply::json(lines);
}

QHttpServerResponse jenvoimonmessage(Call &call)
{
    const auto text = Ops::nonEmpty(call, u"message"_s);
    if (!text)
        return Reply::badRequest();
    call.services.db.run(Sql::insertRoomMessage,
        { call.member, Ops::brText(*text), call.services.clock.epochSeconds() });
    return Reply::ok();
}

QHttpServerResponse ilaunecamoupas(Call &call)
{
    const QString slot = call.params.text(u"infocam"_s);
    if (slot != "cam1"_L1 && slot != "cam2"_L1)
        return Reply::badRequest();
    const auto picked = Ops::memberNamed(call, u"pseudo"_s);
    if (!picked)
        return Reply::notFound();
    Services &s = call.services;
    // Across a block the picked member looks gone: no watch row, no camera.
    if (Blocks::between(s.db, call.member, *picked))
        return Reply::json(QJsonObject { { u"ligne"_s, 0 } });
    const QString cam = s.room.watch(call.member, slot, *picked);
    const bool camera = s.presence.isPresent(*picked) && cam == "1"_L1;
    return Reply::json(QJsonObject { { u"ligne"_s, camera ? 1 : 0 } });
}

QHttpServerResponse quelpseudomematte(Call &call)
{
    Services &s = call.services;
    QJsonArray watchers;
    const QSet<qint64> blocked = Blocks::around(s.db, s.polls, call.member);
    for (qint64 id : presentIds(s, s.room.watchersOf(call.member))) {
        if (id != call.member && !blocked.contains(id))
            watchers.append(QJsonObject { { u"pseudo"_s, s.members.pseudo(id) } });
    }
    return Reply::json(watchers);
}

QHttpServerResponse effacerpseudoduchatroom(Call &call)
{
    call.services.room.leave(call.member);
    return Reply::ok();
}

} // namespace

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
