#pragma once

#include "redislink.h"
#include "roomstate.h"

/// The room and duo lines in Redis, shared by every process given the same address and prefix.
/// The room is one sorted set of places scored by entry time (ids zero-padded, so equal times
/// sort by id as the table did) and a hash of cam flags; each member's slots are a hash, with a
/// set of who watches him beside it. Every call is one round trip; what changes several keys is
/// one script, so processes never see half of it. A duo's lines are a list, trimmed to the
/// ones read, deleted at the duo's end and expiring a day after the last line in any case; a
/// line of a named request is added once in that day.
class RedisRoomState final : public RoomState {
public:
    RedisRoomState(RedisLink &link, const QByteArray &prefix)
        : m_link(link)
        , m_prefix(prefix)
    {
    }

    void enter(qint64 member, qint64 atSeconds) override;
    void leave(qint64 member) override;
    void setCam(qint64 member, const QString &cam) override;
    QList<qint64> members() override;
    QString watch(qint64 watcher, const QString &slot, qint64 watched) override;
    QList<qint64> watchersOf(qint64 watched) override;
    void unwatchBetween(qint64 a, qint64 b) override;
    void addDuoLine(
        qint64 duo, const QString &line, qint64 atSeconds, const QByteArray &once = {}) override;
    QStringList duoLines(qint64 duo) override;
    void duoEnded(qint64 duo) override;

private:
    RedisValue script(const char *body, const QList<QByteArray> &args);
    QByteArray linesKey(qint64 duo) const;

    RedisLink &m_link;
    QByteArray m_prefix;
};
