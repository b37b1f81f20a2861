#include "rowbook.h"

QStringList RowBook::fresh(const QStringList &keys, quint64 read)
{
    QStringList out;
    const QSet<QString> listed(keys.begin(), keys.end());
    for (const QString &key : keys) {
        if (m_pending.contains(key) || m_left.contains(key) || out.contains(key))
            continue;
        if (const auto it = m_done.find(key); it != m_done.end()) {
            // A list asked before the action ended still holds the row.
            if (it->read >= read)
                continue;
            // Listed by a list asked after the action ended: the server keeps the row, or
            // holds a new one under its key.
            if (it->after == After::Kept) {
                leave(key);
                continue;
            }
            m_done.erase(it);
        }
        out << key;
    }
    m_left.intersect(listed);
    m_done.removeIf([&](const auto &entry) {
        return entry.value().read < read && !listed.contains(entry.key());
    });
    return out;
}

void RowBook::leave(const QString &key)
{
    m_pending.remove(key);
    m_done.remove(key);
    m_left.insert(key);
}

void RowBook::done(const QString &key, bool ok, After after)
{
    m_pending.remove(key);
    if (ok)
        m_done.insert(key, { m_reads, after });
}
