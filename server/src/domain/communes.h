#pragma once

#include <QHash>
#include <QList>
#include <QString>

/// The French postcode table: every postcode with the communes it serves, and the department
/// and region of each. Loaded once per process and only read afterwards, by every serving thread.
class Communes {
public:
    struct Commune {
        QString postcode;
        QString code; // INSEE commune code
        QString name;
        QString departement;
        QString region;
        QString regionCode;
    };
    struct Region {
        QString name;
        QString code;
    };

    /// The shipped table, loaded on first use; throws StorageError when it cannot be read.
    static const Communes &shipped();
    /// A table read from a commune file and a department file of the shipped formats.
    static Communes fromFiles(const QString &communesPath, const QString &departmentsPath);

    /// Names compare as people type them: case, accents, blanks, hyphens, apostrophes and
    /// "St"/"Ste" for "Saint"/"Sainte" do not matter ("ST ETIENNE" gives "SAINT-ETIENNE").
    static QString townKey(const QString &town);

    /// The commune that a typed town names under a postcode: by its own name first, else by its
    /// mail delivery name ("Paris" for "Paris 1er Arrondissement"); null when none does.
    const Commune *find(const QString &postcode, const QString &town) const;
    /// The regions of the table, by name.
    const QList<Region> &regions() const { return m_regions; }
    qsizetype size() const { return m_communes.size(); }

private:
    struct Entry {
        qsizetype commune;
        QString nameKey;
        QString deliveryKey;
    };
    QList<Commune> m_communes;
    QHash<QString, QList<Entry>> m_byPostcode;
    QList<Region> m_regions;
};
