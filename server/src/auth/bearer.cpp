/*
 * Takes the token from an Authorization value and copies nothing until the scheme has matched.
 */
#include "bearer.h"

QString bearerToken(QByteArrayView authorization)
{
    const QByteArrayView value = authorization.trimmed();
    constexpr QByteArrayView scheme = "bearer";
    // The size test comes first so that the index stays inside the value.
    if (value.size() <= scheme.size()
        || (value[scheme.size()] != ' ' && value[scheme.size()] != '\t'))
        return {};
    if (value.first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    return QString::fromLatin1(value.sliced(scheme.size()).trimmed());
}
