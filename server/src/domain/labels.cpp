/*
 * Turns the numeric codes of a profile into French labels and checks codes by the same lookup, so
 * a code is valid exactly when it has a label or is empty. The lists below are the sole source for
 * both.
 */
#include "labels.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace Labels {

namespace {

// Code k is the label at index k - 1.
QStringList labels(Attribute attribute)
{
    // A label's position is its code: add new labels at the end, since inserting or reordering
    // would change the meaning of codes already stored. The switch has no default, which lets
    // compilers warn about an attribute left out.
    switch (attribute) {
    case Attribute::Origine:
        return { u"Europeenne"_s, u"Africaine"_s, u"Antillaise"_s, u"Maghrébine"_s, u"Arabe"_s,
            u"Indienne"_s, u"Metis noir blanc"_s, u"Metis Maghrébin blanc"_s };
    case Attribute::Religion:
        return { u"Catholique"_s, u"protestante"_s, u"orthodoxe"_s, u"copte"_s, u"boudhiste"_s,
            u"juive"_s, u"musulmane"_s, u"agnostique"_s, u"athée"_s, u"autre"_s };
    case Attribute::Cheveux:
        return { u"brun"_s, u"chatain"_s, u"blond"_s, u"roux"_s, u"gris"_s, u"noir"_s, u"rasé"_s };
    case Attribute::Yeux:
        return { u"marron"_s, u"bleu"_s, u"vert"_s, u"noir"_s, u"gris"_s };
    case Attribute::Fumeur:
        return { u"Fumeur"_s, u"Non Fumeur"_s };
    case Attribute::Sportif:
        return { u"Sportif"_s, u"Non Sportif"_s };
    case Attribute::Enfants:
        return { u"Avec enfants"_s, u"Sans enfants"_s };
    case Attribute::Interet:
        return { u"Lecture"_s, u"Sortiemusee"_s, u"Sport"_s, u"Politique"_s, u"Voyage"_s,
            u"Culture"_s, u"Shopping"_s, u"discothèque"_s, u"danse"_s, u"Religion"_s, u"Cinema"_s };
    case Attribute::Matrimoniale:
        return { u"Celibataire"_s, u"Divorcé"_s, u"Marié"_s, u"Pacsé"_s, u"Concubinage"_s };
    }
    return {};
}

} // namespace

QString label(Attribute attribute, const QString &code)
{
    bool ok = false;
    // "3" gives index 2, which is "vert" for Yeux. Text that is no number converts to 0, and ok
    // turns it away.
    const int index = code.toInt(&ok) - 1;
    const QStringList list = labels(attribute);
    return ok && index >= 0 && index < list.size() ? list.at(index) : QString();
}

bool validCode(Attribute attribute, const QString &code)
{
    // Yeux has five labels, so "5" passes and "6" does not.
    return code.isEmpty() || !label(attribute, code).isEmpty();
}

} // namespace Labels
