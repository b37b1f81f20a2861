/*
 * Reads request parameters for the handlers, giving an empty optional when there is no usable
 * value, and rewrites line breaks for storage.
 */
#include "common.h"

#include "app/services.h"
#include "domain/members.h"

using namespace Qt::StringLiterals;

namespace Ops {

QString brText(const QString &text)
{
    QString result = text;
    // Pairs go first: the other way round, "a\r\nb" would keep its "\r" before the tag.
    result.replace(u"\r\n"_s, u"<br>"_s);
    result.replace(u'\n', u"<br>"_s);
    return result;
}

std::optional<qint64> memberNamed(Call &call, const QString &key)
{
    const QString pseudo = call.params.text(key);
    if (pseudo.trimmed().isEmpty())
        return std::nullopt;
    return call.services.members.idByPseudo(pseudo);
}

std::optional<QString> nonEmpty(Call &call, const QString &key)
{
    const QString text = call.params.text(key);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace Ops
