#pragma once

#include "roomstate.h"

class Database;

/// The room and duo lines in the database tables, on one thread's connection: the form of a
/// server without Redis.
class SqlRoomState final : public RoomState {
public:
    explicit SqlRoomState(Database &db)
        : m_db(db)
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
    void duoEnded(qint64) override { } // the lines stay, unreachable once the duo is over

private:
    Database &m_db;
};
