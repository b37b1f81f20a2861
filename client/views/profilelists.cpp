/*
 * Maps the editor's list numbers to the shared choice lists and to their captions, through two
 * tables indexed by List.
 */
#include "profilelists.h"

using namespace Qt::StringLiterals;

namespace profilelists {

const QList<Row> &rows(List list)
{
    using C = ChoiceLists::List;
    // Indexed by List without a range check: keep the enum's order, and never pass Count.
    static const C shared[Count] = { C::Naissance, C::Taille, C::Poids, C::Religion, C::Origines,
        C::Cheveuxx, C::Yeuxx, C::Fumeurs, C::Sportifs, C::Enfants, C::Loisirs, C::Matrimoniales };
    return ChoiceLists::rows(shared[list]);
}

QString caption(List list)
{
    static const QString captions[Count]
        = { u"Année de naissance"_s, u"Taille en cm"_s, u"Poids en kg"_s, u"Religion"_s,
              u"Origine"_s, u"Couleur des cheveux"_s, u"Couleur des yeux"_s, u"Fumeur"_s,
              u"Sport"_s, u"Enfants"_s, u"Loisirs"_s, u"Situation matrimoniale"_s };
    return captions[list];
}

} // namespace profilelists
