#pragma once

#include "results.h"

#include <QAbstractListModel>
#include <QQmlEngine>

/// Rows of records for a list view; a delegate reads its row with `required property var row`.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY countChanged)
    Q_PROPERTY(bool failed READ hasFailed NOTIFY countChanged)

public:
    enum Roles { RowRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    /// Replaces every row (a list answer always carries the whole list).
    void setRows(const QList<Record> &rows);
    QList<Record> rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    /// True once a first answer has set the rows, so a view can tell loading from empty.
    bool isLoaded() const { return m_loaded; }
    /// The last answer failed; the rows stay as they were until the next answer.
    void markFailed();
    bool hasFailed() const { return m_failed; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Record> m_rows;
    bool m_loaded = false;
    bool m_failed = false;
};
