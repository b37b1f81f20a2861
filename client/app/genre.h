#pragma once

#include "results.h"

#include <QString>

/// Gender codes: "1" and "3" take the masculine wording, every other code the feminine.
namespace genre {

inline bool masculin(const QString &code)
{
    return results::looseEquals(code, 1) || results::looseEquals(code, 3);
}

/// The article of the contact captions: "Le" or "La".
inline QString article(const QString &code)
{
    return masculin(code) ? QStringLiteral("Le") : QStringLiteral("La");
}

} // namespace genre
