#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>

/// The rows of a list that a member reads again and again (live messages, mail): which ones
/// it leaves as they are, which it is dealing with, and which it has dealt with, so that none
/// is dealt with twice, even when a list asked for before an action ended arrives after it.
class RowBook {
public:
    /// What the server does with a row once the action on it succeeded.
    enum class After { Kept, Removed };

    /// Whether a list of `count` rows holds any that is not left as it is.
    bool worthReading(int count) const { return count > m_left.size(); }
    /// A list is asked for; its number goes to fresh().
    quint64 reading() { return ++m_reads; }
    /// The rows of list number `read`, by key: those to deal with now, in order.
    QStringList fresh(const QStringList &keys, quint64 read);
    void leave(const QString &key);
    void take(const QString &key) { m_pending.insert(key); }
    /// The action on the row is over; one that failed lets the row be dealt with again. A row
    /// that it removed and that a list asked afterwards holds again is a new row under the
    /// same key (a member who asks for a duo again), dealt with anew.
    void done(const QString &key, bool ok, After after = After::Kept);

private:
    QSet<QString> m_left;
    QSet<QString> m_pending;
    struct Done {
        quint64 read; ///< number of the last list asked before the action's end
        After after;
    };
    QHash<QString, Done> m_done;
    quint64 m_reads = 0;
};
