/*
 * Exchanges presence between server processes through the database, in rounds driven by a timer.
 * Each round takes what the local live state gathered, writes it in one transaction, then replaces
 * the local picture of the others with the recent rows. `start` must succeed first, since `round`
 * uses its connection unchecked.
 */
#include "presencesync.h"

#include "core/clock.h"
#include "core/config.h"
#include "domain/pollcache.h"
#include "live/memorylivestate.h"
#include "replay/replaytable.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/sql_replays.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a PostgreSQL array literal: 3 and 7 give `{3,7}`. Numbers need no quoting.
QString idArray(const QList<qint64> &values)
{
    QStringList texts;
    for (qint64 v : values)
        texts << QString::number(v);
    return u'{' + texts.join(u',') + u'}';
}

} // namespace

PresenceSync::PresenceSync(
    const ServerConfig &config, const Clock &clock, MemoryLiveState &presence, PollCache &polls)
    : m_config(config)
    , m_clock(clock)
    , m_presence(presence)
    , m_polls(polls)
{
}

PresenceSync::~PresenceSync() = default;

bool PresenceSync::start(QString *error)
{
    m_db = Database::open(m_config, error);
    if (!m_db)
        return false;
    m_presence.setShared(true);
    checkAlone();
    // Made here and not in the constructor, because a QTimer can only be started on the thread it
    // belongs to.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &PresenceSync::round);
    m_timer->start(m_config.presenceSyncMs);
    return true;
}

void PresenceSync::round()
{
    const QHash<qint64, qint64> seen = m_presence.takeSeen();
    const QList<qint64> gone = m_presence.takeGone();
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    try {
        m_db->transaction([&] {
            // Two parallel arrays: `keys` and `values` of an unchanged QHash come in the same
            // order, so position n of both is one member.
            if (!seen.isEmpty())
                m_db->run(Sql::upsertPresence, { idArray(seen.keys()), idArray(seen.values()) });
            if (!gone.isEmpty())
                m_db->run(Sql::deletePresence, { idArray(gone) });
            // Drops rows more than an hour old.
            m_db->run(Sql::prunePresence, { now - 3600 * 1000 });
        });
        QHash<qint64, qint64> remote;
        QSqlQuery &rows = m_db->run(Sql::recentPresence, { now - LiveState::TimeoutMs });
        const Columns columns(rows);
        const int member = columns[u"member_id"_s], seen = columns[u"seen_at"_s];
        while (rows.next())
            remote.insert(rows.value(member).toLongLong(), rows.value(seen).toLongLong());
        rows.finish();
        m_presence.setRemote(std::move(remote));
        checkAlone();
    } catch (const StorageError &) {
        // Presence stays local until the next round.
        m_polls.setAlone(false);
    }
}

void PresenceSync::checkAlone()
{
    // Each process holds its replay owner lock for its life, so the locks count the processes.
    try {
        const qint64 servers
            = m_db->scalar(Sql::replayOwnersHere, { ReplayTable::OwnerLockClass }).toLongLong();
        // One owner is this process itself. If the count fails, the catch assumes company.
        m_polls.setAlone(servers == 1);
    } catch (const StorageError &) {
        m_polls.setAlone(false);
    }
}
