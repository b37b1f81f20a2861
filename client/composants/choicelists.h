#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

/// A row of a drop-down list: the label shown and the value kept, a short code as text (the
/// empty text for a title row and for "Peu importe").
struct ChoiceRow {
    QString label;
    QString value;
    bool operator==(const ChoiceRow &) const = default;
};

/// The fixed drop-down lists of the members list filters and of the profile editor, each named
/// after its drop-down. The filters' lists (cheveux, yeux, age, fumeur, matrimoniale, religion)
/// and the editor's (naissance, taille, poids, religion, origines, cheveuxx, yeuxx, fumeurs,
/// sportifs, enfants, loisirs, matrimoniales) share their codes, not their wording; religion is
/// one list for both. QML reads each list as an array of {label, value} objects.
class ChoiceLists : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList cheveux READ cheveux CONSTANT)
    Q_PROPERTY(QVariantList yeux READ yeux CONSTANT)
    Q_PROPERTY(QVariantList age READ age CONSTANT)
    Q_PROPERTY(QVariantList fumeur READ fumeur CONSTANT)
    Q_PROPERTY(QVariantList matrimoniale READ matrimoniale CONSTANT)
    Q_PROPERTY(QVariantList religion READ religion CONSTANT)
    Q_PROPERTY(QVariantList naissance READ naissance CONSTANT)
    Q_PROPERTY(QVariantList taille READ taille CONSTANT)
    Q_PROPERTY(QVariantList poids READ poids CONSTANT)
    Q_PROPERTY(QVariantList origines READ origines CONSTANT)
    Q_PROPERTY(QVariantList cheveuxx READ cheveuxx CONSTANT)
    Q_PROPERTY(QVariantList yeuxx READ yeuxx CONSTANT)
    Q_PROPERTY(QVariantList fumeurs READ fumeurs CONSTANT)
    Q_PROPERTY(QVariantList sportifs READ sportifs CONSTANT)
    Q_PROPERTY(QVariantList enfants READ enfants CONSTANT)
    Q_PROPERTY(QVariantList loisirs READ loisirs CONSTANT)
    Q_PROPERTY(QVariantList matrimoniales READ matrimoniales CONSTANT)

public:
    enum class List {
        Cheveux,
        Yeux,
        Age,
        Fumeur,
        Matrimoniale,
        Religion,
        Naissance,
        Taille,
        Poids,
        Origines,
        Cheveuxx,
        Yeuxx,
        Fumeurs,
        Sportifs,
        Enfants,
        Loisirs,
        Matrimoniales
    };
    Q_ENUM(List)

    using QObject::QObject;

    static const QList<ChoiceRow> &rows(List list);
    /// The label of the row with that value; the empty text for the empty or an unknown value.
    static QString labelOf(List list, const QString &value);
    /// Rows as QML reads them, for lists made at run time as well (the regions).
    static QVariantList toVariant(const QList<ChoiceRow> &rows);

    QVariantList cheveux() const { return variant(List::Cheveux); }
    QVariantList yeux() const { return variant(List::Yeux); }
    QVariantList age() const { return variant(List::Age); }
    QVariantList fumeur() const { return variant(List::Fumeur); }
    QVariantList matrimoniale() const { return variant(List::Matrimoniale); }
    QVariantList religion() const { return variant(List::Religion); }
    QVariantList naissance() const { return variant(List::Naissance); }
    QVariantList taille() const { return variant(List::Taille); }
    QVariantList poids() const { return variant(List::Poids); }
    QVariantList origines() const { return variant(List::Origines); }
    QVariantList cheveuxx() const { return variant(List::Cheveuxx); }
    QVariantList yeuxx() const { return variant(List::Yeuxx); }
    QVariantList fumeurs() const { return variant(List::Fumeurs); }
    QVariantList sportifs() const { return variant(List::Sportifs); }
    QVariantList enfants() const { return variant(List::Enfants); }
    QVariantList loisirs() const { return variant(List::Loisirs); }
    QVariantList matrimoniales() const { return variant(List::Matrimoniales); }

private:
    static QVariantList variant(List list);
};
