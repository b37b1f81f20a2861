/*
 * Offers a list of records to views and turns each new answer into removals, moves, insertions and
 * updates rather than a reset, so views can keep the rows that stay. identities gives every row a
 * unique id, and setRows compares the old ids with the new. m_rows and m_ids run in parallel and
 * must change together, between the matching begin and end calls. Good and failed answers both end
 * in finishAnswer.
 */
#include "recordlistmodel.h"

#include <QSet>

using namespace Qt::StringLiterals;

RecordListModel::RecordListModel(const QString &keyField, const QStringList &roles, QObject *parent)
    : QAbstractListModel(parent)
    , m_keyField(keyField)
    , m_roles(roles)
{
    // roleNames gives the name "record" to the whole row, so a field of that name would clash with
    // it.
    Q_ASSERT(!roles.contains(u"record"_s));
}

// Returns one id per row, in the rows' order and without duplicates. Keys a, a, b give "#a", "#a"
// with a control character and 1 appended, and "#b".
QStringList RecordListModel::identities(const QList<Record> &rows) const
{
    QStringList ids;
    ids.reserve(rows.size());
    QHash<QString, int> seen;
    QSet<QString> taken;
    for (const Record &row : rows) {
        QString id = row.value(m_keyField).toString();
        if (id.isEmpty()) {
            // No usable key: the whole content stands for it, so an unchanged row still matches.
            id = u"="_s;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                id += it.key() + u'\x1f' + it.value().toString() + u'\x1e';
        } else {
            // The prefix keeps a real key from equalling an id made of content, which starts with
            // "=".
            id.prepend(u'#');
        }
        // A key met again names the next row of that key, in order.
        if (const int occurrence = seen[id]++)
            id += u'\x1d' + QString::number(occurrence);
        while (taken.contains(id)) // only a key written with control characters gets here
            id += u'\x1d';
        taken.insert(id);
        ids << id;
    }
    return ids;
}

void RecordListModel::setRows(const QList<Record> &rows)
{
    const qsizetype countBefore = m_rows.size();
    const QStringList wanted = identities(rows);
    removeUnwanted(wanted);

    // Every row left is wanted; walk the answer, bringing up, inserting or updating each row.
    const QSet<QString> present(m_ids.cbegin(), m_ids.cend());
    // Before step i, rows 0 to i-1 already match wanted. With A, B, C held and C, X, A wanted, B
    // is already gone; C moves up to 0, X is inserted at 1, and A then stands at 2 and is only
    // updated.
    for (int i = 0; i < wanted.size(); ++i) {
        if (i < m_ids.size() && m_ids.at(i) == wanted.at(i)) {
            update(i, rows.at(i));
            continue;
        }
        if (present.contains(wanted.at(i))) {
            // Ids are unique and the places before i are settled, so a present id that is not at i
            // must lie further down.
            const int from = int(m_ids.indexOf(wanted.at(i), i + 1));
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            m_ids.move(from, i);
            endMoveRows();
            update(i, rows.at(i));
            continue;
        }
        // Neighbouring new rows are gathered into one insertion, so the view is told once for the
        // whole run.
        int end = i + 1;
        while (end < wanted.size() && !present.contains(wanted.at(end)))
            ++end;
        beginInsertRows({}, i, end - 1);
        for (int j = i; j < end; ++j) {
            m_rows.insert(j, rows.at(j));
            m_ids.insert(j, wanted.at(j));
        }
        endInsertRows();
        i = end - 1;
    }
    finishAnswer(false, countBefore);
}

void RecordListModel::removeUnwanted(const QStringList &wanted)
{
    const QSet<QString> keep(wanted.cbegin(), wanted.cend());
    // From the end, one run of consecutive rows at a time.
    for (int last = int(m_ids.size()) - 1; last >= 0;) {
        if (keep.contains(m_ids.at(last))) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !keep.contains(m_ids.at(first - 1)))
            --first;
        // Going backwards leaves the lower indexes valid. If only rows 0 and 3 of five are kept, 4
        // goes first, then 1 to 2 together.
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        m_ids.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

void RecordListModel::update(int row, const Record &record)
{
    const Record &old = m_rows.at(row);
    if (old == record)
        return;
    QList<int> changed { RecordRole };
    // Role numbers are RecordRole + 1 + r, as in data and roleNames. old refers into m_rows, so
    // the comparison has to come before the row is overwritten.
    for (int r = 0; r < m_roles.size(); ++r)
        if (old.value(m_roles.at(r)) != record.value(m_roles.at(r)))
            changed << RecordRole + 1 + r;
    m_rows[row] = record;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, changed);
}

void RecordListModel::markFailed()
{
    // The rows stay as they were; passing the current size keeps countChanged silent.
    finishAnswer(true, m_rows.size());
}

void RecordListModel::finishAnswer(bool failed, qsizetype countBefore)
{
    if (m_rows.size() != countBefore)
        Q_EMIT countChanged();
    // loaded is set by the first answer, even a failed one, and not reset here. Each flag is
    // stored before its signal, so handlers read the new state, and answered comes last, when
    // everything is up to date.
    if (!m_loaded) {
        m_loaded = true;
        Q_EMIT loadedChanged();
    }
    if (m_failed != failed) {
        m_failed = failed;
        Q_EMIT failedChanged();
    }
    Q_EMIT answered();
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Record &row = m_rows.at(index.row());
    if (role == RecordRole)
        return row;
    // Undoes the numbering of roleNames: RecordRole + 1 is field 0. Roles below RecordRole come
    // out negative and get an empty variant.
    const int field = role - RecordRole - 1;
    if (field < 0 || field >= m_roles.size())
        return {};
    // A missing field reads as the empty text, so a delegate's string property takes it.
    const QVariant value = row.value(m_roles.at(field));
    return value.isValid() ? value : QVariant(QString());
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    QHash<int, QByteArray> names { { RecordRole, "record" } };
    for (int r = 0; r < m_roles.size(); ++r)
        names.insert(RecordRole + 1 + r, m_roles.at(r).toUtf8());
    return names;
}
