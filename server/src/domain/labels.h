#pragma once

#include <QString>

/// The French labels of the profile codes, as the profile editor offers them.
namespace Labels {

enum class Attribute {
    Origine,
    Religion,
    Cheveux,
    Yeux,
    Fumeur,
    Sportif,
    Enfants,
    Interet,
    Matrimoniale
};

/// The label of a code; the empty text for no choice or an unknown code.
QString label(Attribute attribute, const QString &code);
/// Whether a code may be stored: empty (no choice) or one of the list's codes.
bool validCode(Attribute attribute, const QString &code);

} // namespace Labels
