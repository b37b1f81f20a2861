/*
 * Builds the fixed drop-down lists once, on first use, and serves them as C++ rows or as the
 * objects QML reads. makeTables() puts each list together with one of three helpers: coded()
 * numbers the labels under a title, filter() adds a closing row to that, and numbers() makes a
 * plain range. rows() and labelOf() read the shared table, while variant() keeps a converted copy
 * of it. A code is nothing but a label's position, so the order of the labels is part of the data.
 */
#include "choicelists.h"

#include <QMap>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString PeuImporte = u"Peu importe"_s;

/// A title row (empty value), then the labels with the codes "1", "2", … in order.
QList<ChoiceRow> coded(const QString &title, const QStringList &labels)
{
    // For "Sport" with "Sportif" and "Non Sportif" the rows are "Sport" with the empty value, then
    // the two labels with "1" and "2". The title takes no number, hence the i + 1.
    QList<ChoiceRow> rows { { title, QString() } };
    for (qsizetype i = 0; i < labels.size(); ++i)
        rows.append({ labels[i], QString::number(i + 1) });
    return rows;
}

/// A coded list closed by "Peu importe", which keeps the empty value too.
QList<ChoiceRow> filter(const QString &title, const QStringList &labels)
{
    // The closing row is added after the numbering, so it takes no code: in the Fumeur list it
    // follows "2" and has the empty value.
    QList<ChoiceRow> rows = coded(title, labels);
    rows.append({ PeuImporte, QString() });
    return rows;
}

/// The numbers from `first` up to `last`, each its own label and value.
QList<ChoiceRow> numbers(int first, int last)
{
    // Both ends are included and there is no title row: 1917 to 2014 gives 98 rows.
    QList<ChoiceRow> rows;
    for (int n = first; n <= last; ++n)
        rows.append({ QString::number(n), QString::number(n) });
    return rows;
}

// A label inserted midway shifts the code of each one after it, so values already kept would point
// to other labels; add new ones at the end. Paired lists must also stay in step: "Gris" in Cheveux
// and "gris" in Cheveuxx are both "5", being fifth in each.
QMap<ChoiceLists::List, QList<ChoiceRow>> makeTables()
{
    using L = ChoiceLists::List;
    return {
        { L::Cheveux,
            filter(u"Cheveux"_s,
                { u"Brun"_s, u"Chatain"_s, u"Blond"_s, u"Roux"_s, u"Gris"_s, u"Noir"_s, u"Rase"_s,
                    u"Autre"_s }) },
        { L::Yeux,
            filter(u"Yeux"_s,
                { u"Marron"_s, u"Bleu"_s, u"Vert"_s, u"Noir"_s, u"Gris"_s, u"Autre"_s }) },
        { L::Age,
            filter(u"Age"_s,
                { u"18-25"_s, u"26-30"_s, u"31-35"_s, u"36-40"_s, u"41-45"_s, u"46-50"_s,
                    u"51-55"_s, u"56-60"_s, u"61-65"_s, u"66-70"_s, u"71-75"_s, u"76-80"_s,
                    u"81-85"_s, u"86-90"_s, u"91-95"_s, u"96-100"_s, u"101-105"_s }) },
        { L::Fumeur, filter(u"Fumeur ou pas"_s, { u"Fumeur"_s, u"Non Fumeur"_s }) },
        { L::Matrimoniale,
            filter(u"Matrimoniale"_s,
                { u"celibataire"_s, u"divorcé"_s, u"marié"_s, u"pacsé"_s, u"concubinage"_s,
                    u"autre"_s }) },
        { L::Religion,
            filter(u"Religion"_s,
                { u"Catholique"_s, u"protestante"_s, u"orthodoxe"_s, u"copte"_s, u"boudhiste"_s,
                    u"juive"_s, u"musulmane"_s, u"agnostique"_s, u"athée"_s, u"autre"_s }) },
        { L::Naissance, numbers(1917, 2014) },
        { L::Taille, numbers(100, 214) },
        { L::Poids, numbers(40, 129) },
        { L::Origines,
            coded(u"Origine"_s,
                { u"Europeenne"_s, u"Africaine"_s, u"Antillaise"_s, u"Maghrébine"_s, u"Arabe"_s,
                    u"Indienne"_s, u"Metis noir blanc"_s, u"Metis Maghrébin blanc"_s }) },
        { L::Cheveuxx,
            coded(u"Cheveux"_s,
                { u"brun"_s, u"chatain"_s, u"blond"_s, u"roux"_s, u"gris"_s, u"noir"_s,
                    u"rasé"_s }) },
        { L::Yeuxx, coded(u"Yeux"_s, { u"marron"_s, u"bleu"_s, u"vert"_s, u"noir"_s, u"gris"_s }) },
        { L::Fumeurs, coded(u"Fumez vous"_s, { u"Fumeur"_s, u"Non Fumeur"_s }) },
        { L::Sportifs, coded(u"Sport"_s, { u"Sportif"_s, u"Non Sportif"_s }) },
        { L::Enfants, coded(u"Progéniture"_s, { u"Avec enfants"_s, u"Sans enfants"_s }) },
        { L::Loisirs,
            coded(u"Divertissement"_s,
                { u"Lecture"_s, u"Sortiemusee"_s, u"Sport"_s, u"Politique"_s, u"Voyage"_s,
                    u"Culture"_s, u"Shopping"_s, u"discothèque"_s, u"danse"_s, u"Religion"_s,
                    u"Cinema"_s }) },
        { L::Matrimoniales,
            coded(u"Matrimoniale"_s,
                { u"Celibataire"_s, u"Divorcé"_s, u"Marié"_s, u"Pacsé"_s, u"Concubinage"_s }) },
    };
}

const QMap<ChoiceLists::List, QList<ChoiceRow>> &tables()
{
    // Made on the first call and kept until the program ends, so the references that rows()
    // returns stay valid.
    static const auto all = makeTables();
    return all;
}

} // namespace

const QList<ChoiceRow> &ChoiceLists::rows(List list)
{
    // The search result is used unchecked, so each value of List needs its entry in makeTables().
    return *tables().find(list);
}

QString ChoiceLists::labelOf(List list, const QString &value)
{
    // Title rows have the empty value too: without this test, an empty value in the Age list would
    // give the title "Age" as its label.
    if (value.isEmpty())
        return {};
    // For Age and "2" the search passes the title and "18-25", then returns "26-30".
    for (const ChoiceRow &row : rows(list)) {
        if (row.value == value)
            return row.label;
    }
    return {};
}

QVariantList ChoiceLists::toVariant(const QList<ChoiceRow> &rows)
{
    QVariantList out;
    out.reserve(rows.size());
    // The keys "label" and "value" are what QML reads; renaming them here means changing the views
    // as well.
    for (const ChoiceRow &row : rows)
        out.append(QVariantMap { { u"label"_s, row.label }, { u"value"_s, row.value } });
    return out;
}

QVariantList ChoiceLists::variant(List list)
{
    // Converted once for all the lists, so a property read does not rebuild its rows.
    static const auto all = [] {
        QMap<List, QVariantList> out;
        for (auto it = tables().begin(); it != tables().end(); ++it)
            out.insert(it.key(), toVariant(it.value()));
        return out;
    }();
    return all.value(list);
}
