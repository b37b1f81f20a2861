#include "localities.h"

#include "storage/database.h"
#include "storage/sql.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace Localities {

QString townKey(const QString &town)
{
    QString key;
    for (const QChar c : town.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        const bool separator = c.isSpace() || c == u'-' || c == u'\'' || c == u'’';
        if (separator) {
            if (!key.isEmpty() && !key.endsWith(u'-'))
                key += u'-';
        } else {
            key += c.toUpper();
        }
    }
    while (key.endsWith(u'-'))
        key.chop(1);
    return key;
}

void seed(Database &db, const QString &csvPath)
{
    if (db.scalar(Sql::countLocalities).toLongLong() > 0)
        return;
    QFile file(csvPath.isEmpty() ? u":/velunor/data/communes.csv"_s : csvPath);
    if (!file.open(QIODevice::ReadOnly))
        throw StorageError("cannot read the locality table");
    db.transaction([&] {
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            const QStringList f = line.split(u';');
            if (line.startsWith(u'#') || f.size() != 5)
                continue;
            db.run(Sql::insertLocality, { f[0], townKey(f[1]), f[1], f[2], f[3], f[4] });
        }
    });
}

Match find(Database &db, const QString &postcode, const QString &town)
{
    Match match;
    QSqlQuery &rows = db.run(Sql::findLocalities, { postcode.trimmed(), townKey(town) });
    while (rows.next()) {
        if (++match.rows == 1) {
            match.id = rows.value(0).toLongLong();
            match.region = rows.value(1).toString();
            match.regionCode = rows.value(2).toString();
        }
    }
    rows.finish();
    if (match.rows != 1)
        match = Match { match.rows, 0, {}, {} };
    return match;
}

} // namespace Localities
