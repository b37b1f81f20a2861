/*
 * Keeps a pause deadline per token hash under one mutex; expired deadlines are purged only when a
 * refusal finds more than 1024 entries.
 */
#include "photorefusals.h"

#include <QMutexLocker>

void PhotoRefusals::refused(const QString &token, qint64 nowMs)
{
    QMutexLocker lock(&m_lock);
    if (m_until.size() > 1024)
        m_until.removeIf([nowMs](const auto &entry) { return entry.value() <= nowMs; });
    m_until.insert(qHash(token), nowMs + PauseMs);
}

bool PhotoRefusals::paused(const QString &token, qint64 nowMs) const
{
    QMutexLocker lock(&m_lock);
    return m_until.value(qHash(token)) > nowMs;
}
