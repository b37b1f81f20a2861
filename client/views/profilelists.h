#pragma once

#include "composants/choicelists.h"

#include <QList>
#include <QString>

/// The twelve drop-down lists of the profile editor, in the editor's order, with what a screen
/// reader says for each; their rows come from the shared table of choice lists.
namespace profilelists {

enum List {
    Naissance,
    Taille,
    Poids,
    Religion,
    Origines,
    Cheveuxx,
    Yeuxx,
    Fumeurs,
    Sportifs,
    Enfants,
    Loisirs,
    Matrimoniales,
    Count
};

/// A row: the label shown and the value kept (the empty text for a title row or "Peu importe").
using Row = ChoiceRow;

const QList<Row> &rows(List list);
/// What a screen reader says for the list, e.g. "Année de naissance".
QString caption(List list);

} // namespace profilelists
