// Start-up, exit, heartbeat and the menu's mailbox count.
#include "auth/tokens.h"
#include "core/config.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "core/xmlwriter.h"
#include "domain/duos.h"
#include "domain/pollcache.h"
#include "live/livestate.h"
#include "live/roomstate.h"
#include "storage/database.h"
#include "storage/sql_community.h"

using namespace Qt::StringLiterals;

namespace {

// Sends the configured latest version and update address as XML. It is registered with publicOp
// and uses nothing of the member.
QHttpServerResponse checkVersion(Call &call)
{
    XmlWriter xml(u"checkVersion"_s);
    xml.field(u"version"_s, call.services.config.latestVersion);
    xml.field(u"urlApplication"_s, call.services.config.updateUrl);
    return Reply::xml(xml.finish());
}

// The member leaves the application: presence, room and duo end, and the token with them.
QHttpServerResponse coupure(Call &call)
{
    Services &s = call.services;
    s.presence.forget(call.member);
    s.room.leave(call.member);
    s.duos.endAllOf(call.member);
    s.tokens.revoke(s.db, call.token);
    return Reply::ok();
}

// Ends nothing itself: room, duo and token stay as they were, unlike after coupure.
QHttpServerResponse deconnexion(Call &)
{
    // admit() has already refreshed the member's presence.
    return Reply::ok();
}

QHttpServerResponse nombremessagesbal(Call &call)
{
    Services &s = call.services;
    // The query is passed as a function, so that the poll cache can run it only when it needs a
    // count. Code that alters what is counted must therefore call polls.changed, as blocking does.
    const qint64 count = s.polls
                             .value(call.member, PollCache::MailCount,
                                 [&] { return s.db.scalar(Sql::countMails, { call.member }); })
                             .toLongLong();
    return Reply::json(QJsonObject { { u"nbremessages"_s, count } });
}

} // namespace

void addShellOperations(Operations &ops)
{
    ops.push_back(publicOp(u"checkVersion"_s, checkVersion));
    // Wrapped in remembered because it changes state, which the handlers of the other three do
    // not.
    ops.push_back(remembered(memberOp(u"coupure"_s, coupure)));
    ops.push_back(memberOp(u"deconnexion"_s, deconnexion));
    ops.push_back(memberOp(u"nombremessagesbal"_s, nombremessagesbal));
}
