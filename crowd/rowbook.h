#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

/// The rows of a list that a member reads again and again (live messages, mail): which ones
/// it leaves as they are, which it is dealing with, and which it has dealt with, so that none
/// is dealt with twice, even when a list asked for before an action ended arrives after it.
class RowBook {
public:
    /// Whether a list of `count` rows holds any that is not left as it is.
    bool worthReading(int count) const { return count > m_left.size(); }
    /// A list is asked for; its number goes to fresh().
    quint64 reading() { return ++m_reads; }
    /// The rows of list number `read`, by key: those to deal with now, in order.
    QStringList fresh(const QStringList &keys, quint64 read);
    void leave(const QString &key);
    void take(const QString &key) { m_pending.insert(key); }
    /// The action on the row is over; one that failed lets the row be dealt with again.
    void done(const QString &key, bool ok);

private:
    QSet<QString> m_left;
    QSet<QString> m_pending;
    QHash<QString, quint64> m_done; ///< key, number of the last list asked before its end
    quint64 m_reads = 0;
};
