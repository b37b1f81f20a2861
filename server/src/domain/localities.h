#pragma once

#include <QString>

class Database;

/// The localities that members live in: a commune of the postcode table, kept as a row of the
/// `localities` table once a member or a check has named it.
namespace Localities {

struct Match {
    int rows = 0; // 1 when the postcode and the town name a commune
    qint64 id = 0; // set when rows is 1
    QString region;
    QString regionCode;
};

Match find(Database &db, const QString &postcode, const QString &town);

} // namespace Localities
