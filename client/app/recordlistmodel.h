#pragma once

#include "results.h"

#include <QAbstractListModel>
#include <QQmlEngine>

/// Rows of records for a list view. An answer always carries the whole list, but it is applied
/// as a difference keyed by one field (rows inserted, removed, moved and changed, never a
/// reset), so a view that is given a later answer keeps its delegates and its scroll position.
/// Each field that the delegates read is a role of its own (`required property string pseudo`);
/// the role `record` holds the whole row, which a row hands to its screen.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    Q_PROPERTY(bool failed READ isFailed NOTIFY failedChanged)

public:
    /// The role that holds the whole row; the fields' roles follow it.
    static constexpr int RecordRole = Qt::UserRole + 1;

    /// keyField names a row among the others (a pseudonym, a message number); roles are the
    /// fields that the delegates read.
    RecordListModel(const QString &keyField, const QStringList &roles, QObject *parent = nullptr);

    /// Makes the rows those of the answer, changing only what differs. Rows without a key, or
    /// with a key already taken, are told apart by their content and their order.
    void setRows(const QList<Record> &rows);
    /// The answer failed: the rows stay as they are until the next rows are set.
    void markFailed();

    QList<Record> rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    /// True once a first answer (rows or a failure) has come, so a view can tell loading from
    /// empty.
    bool isLoaded() const { return m_loaded; }
    /// True while the latest answer is a failure.
    bool isFailed() const { return m_failed; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
    void loadedChanged();
    void failedChanged();
    /// Every answer, rows or failure, even one that changes nothing.
    void answered();

private:
    QStringList identities(const QList<Record> &rows) const;
    void removeUnwanted(const QStringList &wanted);
    void update(int row, const Record &record);
    void finishAnswer(bool failed, qsizetype countBefore);

    QString m_keyField;
    QStringList m_roles;
    QList<Record> m_rows;
    QStringList m_ids; ///< one identity per row, in the rows' order
    bool m_loaded = false;
    bool m_failed = false;
};
