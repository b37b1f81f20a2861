#include "recordlistmodel.h"

void RecordListModel::setRows(const QList<Record> &rows)
{
    beginResetModel();
    m_rows = rows;
    m_loaded = true;
    m_failed = false;
    endResetModel();
    Q_EMIT countChanged();
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (role != RowRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    return { { RowRole, "row" } };
}

void RecordListModel::markFailed()
{
    m_loaded = true;
    m_failed = true;
    Q_EMIT countChanged();
}
