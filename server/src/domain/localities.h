#pragma once

#include <QString>

class Database;

/// The postcode and town table behind `verifvillecodepostal`.
namespace Localities {

struct Match {
    int rows = 0; // localities with that postcode and town
    qint64 id = 0; // set when rows is 1
    QString region;
    QString regionCode;
};

/// Fills the table from the shipped file (or `csvPath`) when it is empty.
void seed(Database &db, const QString &csvPath = {});
/// Town names compare without case, accents, blanks, hyphens or apostrophes mattering.
QString townKey(const QString &town);
Match find(Database &db, const QString &postcode, const QString &town);

} // namespace Localities
