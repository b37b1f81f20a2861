/*
 * Serves waiting writers by ticket: forFile gives callers of one absolute path the same object
 * while someone holds it, and acquire sleeps until m_serving reaches its own number.
 */
#include "writeturn.h"

#include <QFileInfo>
#include <QHash>

std::shared_ptr<WriteTurn> WriteTurn::forFile(const QString &path)
{
    static QMutex guard;
    static QHash<QString, std::weak_ptr<WriteTurn>> turns;
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&guard);
    std::shared_ptr<WriteTurn> turn = turns.value(key).lock();
    if (!turn) {
        turn = std::make_shared<WriteTurn>();
        turns.insert(key, turn);
    }
    return turn;
}

void WriteTurn::acquire()
{
    QMutexLocker lock(&m_mutex);
    const quint64 ticket = m_tickets++;
    while (ticket != m_serving)
        m_next.wait(&m_mutex);
}

void WriteTurn::release()
{
    QMutexLocker lock(&m_mutex);
    ++m_serving;
    // Waking just one thread could pick a later ticket, which would sleep again and leave the next
    // in line waiting.
    m_next.wakeAll();
}
