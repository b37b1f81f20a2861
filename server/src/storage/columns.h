#pragma once

#include <QSqlRecord>
#include <QString>

class QSqlQuery;

/// The columns of one result, found by name: taken once after the statement ran, so that a loop
/// over many rows reads them by position. A name the result lacks, or holds twice, is a
/// StorageError, never an empty value or a namesake's.
class Columns {
public:
    explicit Columns(const QSqlQuery &query);
    /// The position of the column named exactly `name` (both engines give lower-case names).
    int operator[](const QString &name) const;

private:
    QSqlRecord m_record;
};
