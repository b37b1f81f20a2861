// The chat room: who is in it, its messages, and who watches whose webcam.
#include "app/clock.h"
#include "app/operation.h"
#include "app/reply.h"
#include "app/services.h"
#include "app/xmlwriter.h"
#include "common.h"
#include "domain/members.h"
#include "domain/rooms.h"
#include "live/livestate.h"
#include "storage/database.h"
#include "storage/sql_community.h"

using namespace Qt::StringLiterals;

namespace {

/// Ids of a one-column result, keeping only members still connected.
QList<qint64> presentIds(Services &s, QSqlQuery &rows)
{
    QList<qint64> ids;
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        if (s.presence.isPresent(id))
            ids.append(id);
    }
    rows.finish();
    return ids;
}

QHttpServerResponse insertionpseudodanschatroom(Call &call)
{
    call.services.db.run(Sql::enterRoom, { call.member, call.services.clock.epochSeconds() });
    return Reply::ok();
}

QHttpServerResponse camoupascam(Call &call)
{
    const QString cam = call.params.text(u"cam"_s);
    if (cam != "0"_L1 && cam != "1"_L1)
        return Reply::badRequest();
    call.services.db.run(Sql::setRoomCam, { cam, call.member });
    return Reply::ok();
}

QHttpServerResponse recuperationpseudo(Call &call)
{
    Services &s = call.services;
    XmlWriter xml(u"chatroom"_s);
    for (qint64 id : presentIds(s, s.db.run(Sql::roomMembers))) {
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
    QSqlQuery &rows = call.services.db.run(Sql::lastRoomMessages);
    while (rows.next()) {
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
    Database &db = call.services.db;
    if (db.scalar(Sql::inRoom, { call.member }).isValid())
        db.run(Sql::setWatch, { call.member, slot, *picked });
    const bool camera = call.services.presence.isPresent(*picked)
        && db.scalar(Sql::roomCam, { *picked }).toString() == "1"_L1;
    return Reply::json(QJsonObject { { u"ligne"_s, camera ? 1 : 0 } });
}

QHttpServerResponse quelpseudomematte(Call &call)
{
    Services &s = call.services;
    QJsonArray watchers;
    for (qint64 id : presentIds(s, s.db.run(Sql::watchersOf, { call.member }))) {
        if (id != call.member)
            watchers.append(QJsonObject { { u"pseudo"_s, s.members.pseudo(id) } });
    }
    return Reply::json(watchers);
}

QHttpServerResponse effacerpseudoduchatroom(Call &call)
{
    Rooms::leave(call.services.db, call.member);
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
