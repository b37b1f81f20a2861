/*
 * Builds an in-memory postcode table from two semicolon-separated files and matches typed towns
 * against it. Departments are read first, because each commune takes its department and region
 * from them. Towns are reduced to a comparison key both at loading and at lookup, so both sides
 * must go through townKey. Entries under a postcode refer to communes by index.
 */
#include "communes.h"

#include "storage/database.h"

#include <QFile>
#include <QMap>

using namespace Qt::StringLiterals;

namespace {

QStringList dataLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError("cannot read the postcode table");
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Blank lines and # comments never reach the parsers.
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines << line;
    }
    return lines;
}

QString departmentOf(const QString &commune)
{
    // "13055" gives "13", "2A004" gives "2A", and an overseas code such as "97105" gives "971".
    return commune.left(commune.startsWith("97"_L1) ? 3 : 2);
}

} // namespace

const Communes &Communes::shipped()
{
    // A static local is built once even when several threads arrive together; if loading throws,
    // the next call tries again.
    static const Communes table
        = fromFiles(u":/velunor/data/codes-postaux.csv"_s, u":/velunor/data/departements.csv"_s);
    return table;
}

Communes Communes::fromFiles(const QString &communesPath, const QString &departmentsPath)
{
    struct Department {
        QString name, regionCode, region;
    };
    QHash<QString, Department> departments;
    // Departments share regions: the map keeps one entry per name and yields them sorted.
    QMap<QString, QString> regions; // by name
    for (const QString &line : dataLines(departmentsPath)) {
        const QStringList f = line.split(u';');
        if (f.size() == 4) {
            departments.insert(f[0], { f[1], f[2], f[3] });
            regions.insert(f[3], f[2]);
        }
    }
    Communes table;
    for (auto it = regions.cbegin(); it != regions.cend(); ++it)
        table.m_regions.append({ it.key(), it.value() });
    const QStringList lines = dataLines(communesPath);
    table.m_communes.reserve(lines.size());
    for (const QString &line : lines) {
        const QStringList f = line.split(u';');
        // value(1) gives an empty text on a short line, so this lookup can come before the size
        // check.
        const auto department = departments.constFind(departmentOf(f.value(1)));
        if (f.size() < 3 || department == departments.cend())
            continue;
        const QString nameKey = townKey(f[2]);
        // The size before the append is the index the commune is about to get, so the entry must
        // be made first. Without a fourth field, the delivery name is the commune's own.
        const Entry entry { table.m_communes.size(), nameKey,
            f.size() > 3 ? townKey(f[3]) : nameKey };
        table.m_communes.append(
            { f[0], f[1], f[2], department->name, department->region, department->regionCode });
        table.m_byPostcode[f[0]].append(entry);
    }
    if (table.m_communes.isEmpty())
        throw StorageError("the postcode table is empty");
    return table;
}

QString Communes::townKey(const QString &town)
{
    QString plain;
    // Form D splits "é" into "e" and a combining accent, which is then dropped. Ligatures such as
    // "œ" do not split and need their own cases.
    for (const QChar c : town.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == u'œ' || c == u'Œ')
            plain += u"OE"_s;
        else if (c == u'æ' || c == u'Æ')
            plain += u"AE"_s;
        else
            plain += c.isLetterOrNumber() ? c.toUpper() : u' ';
    }
    // Runs of separators collapse here: "L'Haÿ - les Roses" gives "L-HAY-LES-ROSES".
    QStringList words = plain.split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words) {
        if (word == "ST"_L1)
            word = u"SAINT"_s;
        else if (word == "STE"_L1)
            word = u"SAINTE"_s;
    }
    return words.join(u'-');
}

const Communes::Commune *Communes::find(const QString &postcode, const QString &town) const
{
    const auto entries = m_byPostcode.constFind(postcode);
    const QString key = townKey(town);
    // A town of punctuation alone has an empty key and names nothing.
    if (entries == m_byPostcode.cend() || key.isEmpty())
        return nullptr;
    for (const Entry &e : *entries) {
        if (e.nameKey == key)
            return &m_communes[e.commune];
    }
    // One delivery name may cover several communes (Marseille's arrondissements under 13004):
    // the first of them stands for the town.
    for (const Entry &e : *entries) {
        if (e.deliveryKey == key)
            return &m_communes[e.commune];
    }
    return nullptr;
}
