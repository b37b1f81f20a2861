/*
 * Finds a column's position by scanning the whole record, and throws unless exactly one column
 * bears the name.
 */
#include "columns.h"

#include "database.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

Columns::Columns(const QSqlQuery &query)
    : m_record(query.record())
{
}

int Columns::operator[](const QString &name) const
{
    int found = -1;
    for (int i = 0; i < m_record.count(); ++i) {
        if (m_record.fieldName(i) != name)
            continue;
        // The scan goes on after a match, so a name at 0 and 3 throws here.
        if (found >= 0)
            throw StorageError(u"column %1 given twice"_s.arg(name).toStdString());
        found = i;
    }
    if (found < 0)
        throw StorageError(u"no column %1"_s.arg(name).toStdString());
    return found;
}
