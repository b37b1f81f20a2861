/*
 * Reads request parameters and decides who may see or reach whom. Absent or empty input comes back
 * as nothing, and the handler picks the error to send. `hiddenFrom` filters whole lists, while
 * `apart` settles the same question for one member.
 */
#include "common.h"

#include "core/clock.h"
#include "core/reply.h"
#include "core/services.h"
#include "domain/blocks.h"
#include "domain/members.h"

using namespace Qt::StringLiterals;

namespace Ops {

QString brText(const QString &text)
{
    QString result = text;
    // Replaced before the lone "\n": the other way round, "a\r\nb" would become "a\r<br>b" and
    // keep a stray "\r".
    result.replace(u"\r\n"_s, u"<br>"_s);
    result.replace(u'\n', u"<br>"_s);
    return result;
}

std::optional<qint64> memberNamed(Call &call, const QString &key)
{
    const QString pseudo = call.params.text(key);
    // Trimming serves this test only; the lookup gets the text as it was sent.
    if (pseudo.trimmed().isEmpty())
        return std::nullopt;
    return call.services.members.idByPseudo(pseudo);
}

std::optional<QString> nonEmpty(Call &call, const QString &key)
{
    const QString text = call.params.text(key);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QSet<qint64> hiddenFrom(Call &call)
{
    Services &s = call.services;
    return Blocks::around(s.db, s.polls, call.member)
        .unite(s.members.suspended(s.clock.steadyMs()));
}

bool apart(Call &call, qint64 other)
{
    Services &s = call.services;
    return Blocks::between(s.db, call.member, other)
        || s.members.suspended(s.clock.steadyMs()).contains(other);
}

std::optional<QHttpServerResponse> refusedAcrossOwnBlock(
    Call &call, qint64 other, const QString &key)
{
    if (!Blocks::blocks(call.services.db, call.member, other))
        return std::nullopt;
    return Reply::json(QJsonObject { { key, 0 }, { u"bloque"_s, 1 } });
}

} // namespace Ops
