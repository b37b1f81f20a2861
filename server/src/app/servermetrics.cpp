// The metrics and health answers of the server: what it registers, what it reads when scraped.
#include "auth/hashhelper.h"
#include "auth/passwords.h"
#include "core/httpfront.h"
#include "core/services.h"
#include "health.h"
#include "live/livestate.h"
#include "live/redislink.h"
#include "live/roomstate.h"
#include "metrics/hooks.h"
#include "metrics/process.h"
#include "metrics/requests.h"
#include "options.h"
#include "replay/replays.h"
#include "server.h"
#include "storage/database.h"
#include "storage/sql_live.h"
#include "worker.h"
#include "workerpool.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMetrics, "velunor.metrics", QtInfoMsg)

namespace {

// A helper that has not answered this soon is taken for stuck.
constexpr int HashHelperWaitMs = 1000;

// Writes a family holding a single sample without labels, for values the process has just one of.
void gauge(Exposition &out, const char *name, const char *help, double value)
{
    out.family(name, help, Exposition::Type::Gauge);
    out.sample(name, {}, value);
}

// Each family is declared once and its samples follow for every pool. Two label values have no
// WorkerPool behind them: "hashing" takes the count passed in, and "serving" reads the front's own
// histogram.
void collectPools(Exposition &out, const std::vector<const WorkerPool *> &pools, int hashing)
{
    const auto label = [](const WorkerPool *pool) {
        // The pool called "sign-in" is thus labelled "sign_in".
        return Exposition::label("pool", QString(pool->name()).replace(u'-', u'_').toStdString());
    };
    out.family("velunor_pool_queue_length",
        "Jobs handed to a pool and not yet done; hashing: password hashes waiting or running.",
        Exposition::Type::Gauge);
    for (const WorkerPool *pool : pools)
        out.sample("velunor_pool_queue_length", label(pool), pool->pending());
    out.sample("velunor_pool_queue_length", Exposition::label("pool", "hashing"), hashing);
    out.family("velunor_pool_wait_seconds", "How long jobs waited for a thread of their pool.",
        Exposition::Type::Histogram);
    for (const WorkerPool *pool : pools)
        out.histogram("velunor_pool_wait_seconds", label(pool), pool->waits());
    out.histogram("velunor_pool_wait_seconds", Exposition::label("pool", "serving"),
        Metrics::front.servingWait);
}

} // namespace

void VelunorServer::collectState(Exposition &out)
{
    // Taken before the try, so these gauges and the pool figures are already written when a store
    // fails below.
    gauge(out, "velunor_connections_open", "Connections open now.", m_front->connections());
    gauge(out, "velunor_replay_entries", "First answers of writes kept in memory for resends.",
        double(m_replays->entries()));
    collectPools(out, { m_writes.get(), m_signIns.get(), m_uploads.get() }, m_passwords->pending());
    // Read from the live state and the database: a store that does not answer leaves its
    // gauge out of this scrape rather than failing it.
    try {
        // The value is computed before gauge() is entered, so a throw leaves no family without a
        // sample. It also skips the gauges that come after it in this block.
        gauge(out, "velunor_members_present", "Members connected now.",
            double(m_presence->presentMembers().size()));
        gauge(out, "velunor_room_members", "Members in the chat room now.",
            double(services().room.members().size()));
        gauge(out, "velunor_duos", "Duos in progress.",
            services().db.scalar(Sql::countDuosInProgress).toDouble());
    } catch (const StorageError &e) {
        qCWarning(lcMetrics) << "state left out of the scrape:" << e.what();
    }
}

// Checks run in a fixed order and the first failure is the one named, so a dead database hides the
// state of Redis and the hash helper.
QString VelunorServer::unready()
{
    try {
        // A full round trip on the main worker's connection; a wrong answer and a StorageError
        // give the same result.
        if (services().db.scalar("SELECT 1").toInt() != 1)
            return u"database"_s;
    } catch (const StorageError &) {
        return u"database"_s;
    }
    QString why;
    // m_redis is set only when the live state is in Redis; otherwise this check is skipped.
    if (m_redis && !m_redis->check(&why))
        return u"redis"_s;
    // Without a shared helper there is nothing to wait for, and its absence does not make the
    // server unready.
    if (HashHelper *helper = HashHelper::shared(); helper && !helper->answers(HashHelperWaitMs))
        return u"hash helper"_s;
    return {};
}

bool VelunorServer::startMetrics(QString *error)
{
    // No address means metrics are off, which counts as success: start() goes on and the port
    // stays 0.
    if (m_config.metricsListen.isEmpty())
        return true;
    // Every collector is registered before the listener opens, so the first scrape already finds
    // them all. The lambdas hold this object, which is why the destructor drops m_health first.
    m_registry.add([this](Exposition &out) { m_requests->collect(out); });
    m_registry.add(Metrics::collectHooks);
    m_registry.add([this](Exposition &out) { collectState(out); });
    m_registry.add(Metrics::collectProcess);
    m_health
        = std::make_unique<HealthListener>(m_registry, m_readiness, [this] { return unready(); });
    const auto endpoint = splitHostPort(m_config.metricsListen);
    m_metricsPort = endpoint ? m_health->listen(endpoint->first, endpoint->second, error) : 0;
    return m_metricsPort != 0;
}
