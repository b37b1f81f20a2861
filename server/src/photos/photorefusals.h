#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

/// Members whose last photo was refused as damaged or out of bounds. Their next uploads are
/// turned away for a short while, before their bodies are even parsed: a member sending crafted
/// files in a loop then cannot keep the upload pool from everyone else's photos.
class PhotoRefusals {
public:
    static constexpr qint64 PauseMs = 3000;

    void refused(const QString &token, qint64 nowMs);
    bool paused(const QString &token, qint64 nowMs) const;

private:
    mutable QMutex m_lock;
    QHash<size_t, qint64> m_until; // by a hash of the token: no secret is kept
};
