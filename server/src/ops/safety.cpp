// Blocking a member, the list of blocked members, and reports of abuse.
#include "common.h"
#include "core/clock.h"
#include "core/operation.h"
#include "core/reply.h"
#include "core/services.h"
#include "domain/blocks.h"
#include "domain/members.h"
#include "domain/pollcache.h"
#include "domain/reports.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql_safety.h"

using namespace Qt::StringLiterals;

namespace {

// Counted in UTF-16 units; a longer text is refused, not cut.
constexpr qsizetype MaxReportText = 2000;

/// The other member named by `pseudo`: 404 when unknown, 400 for the asker himself.
std::optional<qint64> otherMember(Call &call, std::optional<QHttpServerResponse> *refusal)
{
    // Either the member is returned or refusal is filled, which is why callers dereference refusal
    // without testing it.
    const auto other = Ops::memberNamed(call, u"pseudo"_s);
    if (!other)
        refusal->emplace(Reply::notFound());
    else if (*other == call.member)
        refusal->emplace(Reply::badRequest());
    else
        return other;
    return std::nullopt;
}

QHttpServerResponse bloquer(Call &call)
{
    std::optional<QHttpServerResponse> refusal;
    const auto other = otherMember(call, &refusal);
    // A response cannot be copied, so it is moved out of the optional.
    if (!other)
        return std::move(*refusal);
    Services &s = call.services;
    Blocks::block(s.db, s.room, s.duos, call.member, *other, s.clock.epochSeconds());
    // Counts leave out what comes across a block, and its pending requests are gone.
    s.polls.changed(s.db, call.member);
    s.polls.changed(s.db, *other);
    return Reply::ok();
}

QHttpServerResponse debloquer(Call &call)
{
    std::optional<QHttpServerResponse> refusal;
    const auto other = otherMember(call, &refusal);
    if (!other)
        return std::move(*refusal);
    Services &s = call.services;
    Blocks::unblock(s.db, call.member, *other);
    // Both members' counts are marked as changed, since what the block left out may count again.
    s.polls.changed(s.db, call.member);
    s.polls.changed(s.db, *other);
    return Reply::ok();
}

QHttpServerResponse bloques(Call &call)
{
    Services &s = call.services;
    QList<MemberSummary> blocked;
    QSqlQuery &rows = s.db.run(Sql::blockedBy, { call.member });
    const Columns columns(rows);
    // Positions are looked up once by column name, so the loop does not depend on the order of the
    // select list.
    const int id = columns[u"blocked_id"_s], pseudo = columns[u"pseudo"_s],
              genre = columns[u"genre"_s], photo = columns[u"photo_id"_s];
    while (rows.next()) {
        blocked.append({ rows.value(id).toLongLong(), rows.value(pseudo).toString(),
            rows.value(genre).toString(), {}, rows.value(photo).toLongLong() });
    }
    // run hands out a reference to a query, so the rows are first copied into blocked and the
    // query is finished before listPhotoUrl is called for them.
    rows.finish();
    QJsonArray list;
    for (const MemberSummary &m : blocked) {
        // indice goes out as text although the id is a number, so a client has to parse it.
        list.append(QJsonObject { { u"pseudo"_s, m.pseudo }, { u"indice"_s, QString::number(m.id) },
            { u"genre"_s, m.genre }, { u"photoa"_s, s.members.listPhotoUrl(m) } });
    }
    return Reply::json(list);
}

// A report as sent, before its reason and length are checked; reported has already passed
// otherMember, so it is not the caller.
struct ReportRequest {
    qint64 reported = 0;
    QString reason;
    QString text;
};

QHttpServerResponse signaler(Call &call)
{
    std::optional<QHttpServerResponse> refusal;
    const auto other = otherMember(call, &refusal);
    if (!other)
        return std::move(*refusal);
    const ReportRequest req { *other, call.params.text(u"motif"_s),
        call.params.text(u"commentaire"_s) };
    // The reason must be one of the listed ones, while the comment may be empty or up to exactly
    // 2000 units long.
    if (!Reports::reasons().contains(req.reason) || req.text.size() > MaxReportText)
        return Reply::badRequest();
    Services &s = call.services;
    const bool stored = Reports::file(
        s.db, call.member, req.reported, req.reason, req.text, s.clock.epochSeconds());
    // A report that was not stored is no error here: the client gets signale 0 instead of 1.
    return Reply::json(QJsonObject { { u"signale"_s, stored ? 1 : 0 } });
}

} // namespace

void addSafetyOperations(Operations &ops)
{
    // The operations that write are wrapped in remembered; bloques only reads and is not.
    ops.push_back(remembered(memberOp(u"bloquer"_s, bloquer)));
    ops.push_back(remembered(memberOp(u"debloquer"_s, debloquer)));
    ops.push_back(memberOp(u"bloques"_s, bloques));
    ops.push_back(remembered(memberOp(u"signaler"_s, signaler)));
}
