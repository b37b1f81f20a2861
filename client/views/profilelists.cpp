#include "profilelists.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

using profilelists::Row;

// A title row with no value, then the labels coded "1", "2", … in order.
QList<Row> coded(const QString &title, const QStringList &labels)
{
    QList<Row> out { { title, QString() } };
    for (qsizetype i = 0; i < labels.size(); ++i)
        out.append({ labels[i], QString::number(i + 1) });
    return out;
}

// From first up to and excluding end, each number its own label and value.
QList<Row> numbers(int first, int end)
{
    QList<Row> out;
    for (int n = first; n < end; ++n)
        out.append({ QString::number(n), QString::number(n) });
    return out;
}

const std::array<QList<Row>, profilelists::Count> &all()
{
    static const std::array<QList<Row>, profilelists::Count> lists = [] {
        QList<Row> religion = coded(u"Religion"_s,
            { u"Catholique"_s, u"protestante"_s, u"orthodoxe"_s, u"copte"_s, u"boudhiste"_s,
                u"juive"_s, u"musulmane"_s, u"agnostique"_s, u"athée"_s, u"autre"_s });
        religion.append({ u"Peu importe"_s, QString() });
        return std::array<QList<Row>, profilelists::Count> {
            numbers(1917, 2015),
            numbers(100, 215),
            numbers(40, 130),
            religion,
            coded(u"Origine"_s,
                { u"Europeenne"_s, u"Africaine"_s, u"Antillaise"_s, u"Maghrébine"_s, u"Arabe"_s,
                    u"Indienne"_s, u"Metis noir blanc"_s, u"Metis Maghrébin blanc"_s }),
            coded(u"Cheveux"_s,
                { u"brun"_s, u"chatain"_s, u"blond"_s, u"roux"_s, u"gris"_s, u"noir"_s,
                    u"rasé"_s }),
            coded(u"Yeux"_s, { u"marron"_s, u"bleu"_s, u"vert"_s, u"noir"_s, u"gris"_s }),
            coded(u"Fumez vous"_s, { u"Fumeur"_s, u"Non Fumeur"_s }),
            coded(u"Sport"_s, { u"Sportif"_s, u"Non Sportif"_s }),
            coded(u"Progéniture"_s, { u"Avec enfants"_s, u"Sans enfants"_s }),
            coded(u"Divertissement"_s,
                { u"Lecture"_s, u"Sortiemusee"_s, u"Sport"_s, u"Politique"_s, u"Voyage"_s,
                    u"Culture"_s, u"Shopping"_s, u"discothèque"_s, u"danse"_s, u"Religion"_s,
                    u"Cinema"_s }),
            coded(u"Matrimoniale"_s,
                { u"Celibataire"_s, u"Divorcé"_s, u"Marié"_s, u"Pacsé"_s, u"Concubinage"_s }),
        };
    }();
    return lists;
}

} // namespace

namespace profilelists {

const QList<Row> &rows(List list)
{
    return all().at(list);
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
