#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>

#include <array>

class Members;

/// The lobby's rows as the list writes them, kept a few seconds for every serving thread: a
/// lobby of 500 rows built from scratch cost each opening a query of 500 members and the
/// writing of 2,500 XML fields, on the threads that serve every poll. The order and who is
/// there are read live; only each member's own row (pseudonym, photo, region, genre) is kept,
/// dropped by this process when the member changes it and by age when another process does.
class LobbyRows {
public:
    static constexpr qint64 LifeMs = 2000;

    /// The rows of `ids` in that order, missing ones read through `members` in one statement;
    /// members that no longer exist are left out.
    QByteArray rows(const QList<qint64> &ids, Members &members, qint64 nowMs);
    void forget(qint64 member);

private:
    struct Row {
        QByteArray xml; // empty: no such member
        qint64 at = 0;
    };
    static constexpr int ShardCount = 16;
    struct Shard {
        QMutex mutex;
        QHash<qint64, Row> rows;
        qsizetype pruneAt = 4096; // rows past their life are dropped when the shard grows so
    };
    Shard &shardOf(qint64 member) { return m_shards[size_t(member) % ShardCount]; }

    std::array<Shard, ShardCount> m_shards;
};
