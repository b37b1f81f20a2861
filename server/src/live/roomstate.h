#pragma once

#include <QList>
#include <QString>
#include <QStringList>

/// The chat room's places (cam flag, entry time), who watches whose camera, and the lines of
/// duos in progress: in the database tables for one process or PostgreSQL alone, in Redis when
/// several processes share it. A form that cannot reach its store throws StorageError.
class RoomState {
public:
    /// Lines kept of a duo's conversation, the most recent.
    static constexpr int DuoLinesKept = 200;
    /// Places listed in the room, the first entered first.
    static constexpr int RoomListed = 500;

    virtual ~RoomState() = default;

    /// Enters the room with no camera; a member already in keeps his place and flag.
    virtual void enter(qint64 member, qint64 atSeconds) = 0;
    /// Leaves the room; the watches by him and of him go with him.
    virtual void leave(qint64 member) = 0;
    /// Sets the cam flag of a member in the room; nothing for one outside it.
    virtual void setCam(qint64 member, const QString &cam) = 0;
    /// Members in the room by entry time, then id, at most RoomListed.
    virtual QList<qint64> members() = 0;
    /// Points the watcher's slot at `watched` if the watcher is in the room, and returns the
    /// watched member's cam flag (empty when he is not in the room).
    virtual QString watch(qint64 watcher, const QString &slot, qint64 watched) = 0;
    /// Members in the room with a slot on `watched`, each once.
    virtual QList<qint64> watchersOf(qint64 watched) = 0;
    /// Drops the watches either way between the two.
    virtual void unwatchBetween(qint64 a, qint64 b) = 0;

    /// `once`: the name of the request that adds it, if it has one; the same name again adds
    /// nothing (a resend run again after its first run's process died).
    virtual void addDuoLine(
        qint64 duo, const QString &line, qint64 atSeconds, const QByteArray &once = {})
        = 0;
    /// The last DuoLinesKept lines, the oldest first.
    virtual QStringList duoLines(qint64 duo) = 0;
    /// The duo is over: no one reads its lines any more.
    virtual void duoEnded(qint64 duo) = 0;
};
