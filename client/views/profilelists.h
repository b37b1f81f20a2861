#pragma once

#include <QList>
#include <QString>

/// The twelve drop-down lists of the profile editor, in the editor's order. Kept in this one
/// place until the shared table of coded lists takes them over.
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
struct Row {
    QString label;
    QString value;
};

const QList<Row> &rows(List list);
/// What a screen reader says for the list, e.g. "Année de naissance".
QString caption(List list);

} // namespace profilelists
