// Start and end of the server: storage, live state, pools, the front and its serving threads.
#include "auth/passwords.h"
#include "auth/tokens.h"
#include "core/clock.h"
#include "core/httpfront.h"
#include "core/services.h"
#include "domain/communes.h"
#include "domain/lobbyrows.h"
#include "domain/pollcache.h"
#include "health.h"
#include "listener.h"
#include "live/memorylivestate.h"
#include "live/redislivestate.h"
#include "live/redisroomstate.h"
#include "media/mediagate.h"
#include "metrics/requests.h"
#include "photos/photostore.h"
#include "presencesync.h"
#include "replay/replays.h"
#include "replay/replaytable.h"
#include "server.h"
#include "storage/database.h"
#include "storage/datalock.h"
#include "worker.h"
#include "workerpool.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QThread>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTls, "velunor.tls")

VelunorServer::VelunorServer(const ServerConfig &config, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_clock(clock)
{
    // Only fills the list. start() later keeps pointers to its elements in m_byPath, so nothing
    // may be added once that index is built.
    for (auto add : { addShellOperations, addAccountOperations, addLiveOperations, addDuoOperations,
             addChatroomOperations, addMemberListOperations, addMailOperations,
             addProfileOperations, addSafetyOperations, addAccountCareOperations,
             addExportOperations, addPasswordResetOperations })
        add(m_operations);
}

VelunorServer::~VelunorServer()
{
    // The scrapes first, which read everything below; connections next, then the pools that
    // may still answer them, then the event loop.
    m_health.reset();
    // Null when start() failed before the front was made; the steps below likewise accept a server
    // that is only partly built.
    if (m_front)
        m_front->stop();
    // Each pool's destructor joins its threads, so no job runs past these three lines. The front
    // is only stopped so far and is destroyed further down, because a last job may still answer
    // through it.
    m_uploads.reset();
    m_signIns.reset();
    m_writes.reset();
    if (m_syncThread) {
        // The object is destroyed on the thread it lives on, and the blocking call returns only
        // once that is done. Quitting the loop first would leave nobody to run the call, and this
        // thread would wait for good.
        QMetaObject::invokeMethod(
            m_sync.get(), [this] { m_sync.reset(); }, Qt::BlockingQueuedConnection);
        m_syncThread->quit();
        m_syncThread->wait();
        delete m_syncThread;
    }
    m_replays.reset();
    m_front.reset();
    // The tokens, photos, live state and other objects the worker refers to are still alive here;
    // they go with the remaining members after this body.
    m_main.reset();
}

// Valid only once startPools() has made the main worker; there is no null check.
Services &VelunorServer::services()
{
    return m_main->services();
}

void VelunorServer::reloadTls()
{
    if (m_config.tlsCert.isEmpty() || !m_front)
        return;
    QString error;
    if (m_front->reloadTls(&error))
        qCInfo(lcTls, "certificate %s read again", qPrintable(m_config.tlsCert));
    else
        qCWarning(lcTls, "certificate not renewed, the current one stays: %s", qPrintable(error));
}

// Set by each serving thread when its worker has opened and cleared when the thread ends; null on
// every other thread.
thread_local Worker *VelunorServer::t_serving = nullptr;

namespace {

// The body limit for paths that are neither a media action nor a known operation.
constexpr qsizetype DefaultBody = 64 * 1024;

} // namespace

// A positive configured value is used as it is. Otherwise the limit is what the process's soft
// descriptor limit leaves after a reserve. With 2 serving threads there are 2 + 4 + 2 + 2 + 2 = 12
// links, so the reserve is 64 + 8 * 12 = 160, and a soft limit of 1024 leaves 864 connections.
int VelunorServer::connectionLimit() const
{
    if (m_config.maxConnections > 0)
        return m_config.maxConnections;
    // Every storage connection may hold a few descriptors (database, journal, shared memory).
    const int links
        = m_config.threads + WritePoolThreads + SignInPoolThreads + UploadPoolThreads + 2;
    const int reserve = 64 + 8 * links;
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    const qint64 room = qint64(files.rlim_cur) - reserve;
    // The lower bound keeps 16 connections even when the reserve exceeds the descriptor limit.
    return int(std::clamp<qint64>(room, 16, 1'000'000));
}

// Needs the live state, tokens, passwords, photos and caches in place, since every worker gets
// references to them. The main worker opens first, then the pools, and the front last, so that no
// request arrives before there is a pool to take it.
bool VelunorServer::startPools(QString *error)
{
    // Mostly references and raw pointers to this server's members: copying it is cheap, but those
    // members must outlive every worker.
    const Worker::Shared shared { m_config, m_clock, *m_presence, m_room.get(), *m_tokens,
        *m_passwords, *m_photos, *m_lobbyRows, *m_polls, m_replays.get() };
    m_main = std::make_unique<Worker>();
    if (!m_main->open(shared, error))
        return false;
    try {
        Communes::shipped(); // read once, before the first request
        m_main->services().db.refreshStatistics();
        // Inside the try because taking the lock talks to the database and its StorageError has to
        // end up in `error`.
        if (m_config.engine == "postgres"_L1)
            holdReplayOwner();
    } catch (const StorageError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    m_writes = std::make_unique<WorkerPool>(u"writes"_s, WritePoolThreads, 4096);
    m_signIns = std::make_unique<WorkerPool>(u"sign-in"_s, SignInPoolThreads, 1024);
    m_uploads = std::make_unique<WorkerPool>(u"uploads"_s, UploadPoolThreads, MaxUploadsPending);
    // Stops at the first pool that fails; the later ones then have no threads, which their
    // destructor allows for.
    if (!m_writes->start(shared, error) || !m_signIns->start(shared, error)
        || !m_uploads->start(shared, error))
        return false;
    // Sized before any serving thread starts: each thread then fills only its own element, and the
    // vector never reallocates under them.
    m_serving.resize(size_t(m_config.threads));
    FrontLimits limits;
    limits.headerTimeoutMs = m_config.headerTimeoutMs;
    limits.idleTimeoutMs = m_config.idleTimeoutMs;
    limits.maxPerAddress = m_config.maxPerAddress;
    limits.maxConnections = connectionLimit();
    m_front = std::make_unique<HttpFront>(
        limits, [this](Request &&req, const Respond &respond) { handle(std::move(req), respond); },
        [this](Request::Method, const QString &path) {
            if (MediaGate::actionFor(path))
                return MediaGate::MaxBody;
            // Operations are indexed without the prefix: "/api/x" is looked up as "x", the five
            // characters of "/api/" being cut off.
            const Operation *op
                = path.startsWith("/api/"_L1) ? m_byPath.value(path.mid(5)) : nullptr;
            return op ? op->maxBody : DefaultBody;
        });
    if (!m_config.tlsCert.isEmpty() && !m_front->useTls(m_config.tlsCert, m_config.tlsKey, error)) {
        *error = u"TLS: "_s + *error;
        return false;
    }
    // Opens the thread's own worker and publishes it in t_serving only after the database has
    // opened. `shared` is captured by value, being a local of this function.
    const auto onStart = [this, shared](int i, QString *why) {
        auto worker = std::make_unique<Worker>();
        if (!worker->open(shared, why))
            return false;
        t_serving = worker.get();
        m_serving[size_t(i)] = std::move(worker);
        return true;
    };
    const auto onEnd = [this](int i) {
        // The pointer is cleared before the worker it refers to is destroyed.
        t_serving = nullptr;
        m_serving[size_t(i)].reset();
    };
    return m_front->start(m_listener, m_config.threads, onStart, onEnd, error);
}

// Draws random owner numbers until the database grants the lock on one. The upper bound is
// exclusive, so numbers run from 1 to INT_MAX - 1 and 0 is never drawn. The replays learn the
// number only once it is held.
void VelunorServer::holdReplayOwner()
{
    // The main connection lives as long as the process: so does the lock, and the database
    // releases it when the process dies, whatever the way.
    for (;;) {
        const auto owner = qint32(QRandomGenerator::system()->bounded(1, INT_MAX));
        if (ReplayTable::holdOwner(m_main->services().db, owner))
            return m_replays->setOwner(owner);
    }
}

// The order matters: the port goes into the public URL, which the workers read on opening, and the
// thread count sizes the pools' front. Any failure returns 0 and leaves the parts built so far to
// the destructor.
quint16 VelunorServer::start(QString *error)
{
    // Taken before startPools() opens the first database connection.
    if (m_config.engine == "sqlite"_L1) {
        m_dataLock = std::make_unique<DataLock>();
        if (!m_dataLock->acquire(m_config.dataDir, error))
            return 0;
    }
    quint16 port = 0;
    m_listener = Listener::open(QHostAddress(m_config.listenAddress), m_config.port, &port, error);
    if (m_listener < 0) {
        *error = u"cannot listen on %1:%2: %3"_s.arg(m_config.listenAddress)
                     .arg(m_config.port)
                     .arg(*error);
        return 0;
    }
    m_config.port = port;
    if (m_config.publicUrl.isEmpty())
        m_config.publicUrl
            = u"%1://%2:%3/"_s.arg(m_config.tlsCert.isEmpty() ? "http"_L1 : "https"_L1,
                m_config.listenAddress, QString::number(port));
    if (!m_config.publicUrl.endsWith(u'/'))
        m_config.publicUrl += u'/';
    std::vector<std::string> names;
    for (const Operation &op : m_operations) {
        m_byPath.insert(op.path, &op);
        names.push_back(op.path.toStdString());
    }
    m_requests = std::make_unique<RequestMetrics>(std::move(names));
    // Each serving thread runs its own loop: a thread more costs wake-ups, and the loops
    // that wait for PostgreSQL's answers (or Redis's) hold up their own connections meanwhile.
    if (m_config.threads == 0) {
        const bool postgres = m_config.engine == "postgres"_L1;
        // 0 asks for a default: 2 without PostgreSQL, 4 with it, 8 with PostgreSQL and Redis
        // together. It must be settled before startPools(), which uses it for m_serving and the
        // connection limit.
        m_config.threads = !postgres ? 2 : m_config.redisAddress.isEmpty() ? 4 : 8;
    }
    // Comes before the tokens, which hold the live state, and also makes the poll cache the
    // workers share.
    if (!startLiveState(error))
        return 0;
    m_tokens = std::make_unique<Tokens>(m_clock, *m_presence);
    m_passwords = std::make_unique<Passwords>(m_config.pwhash);
    m_photos = std::make_unique<PhotoStore>(m_config.dataDir);
    m_lobbyRows = std::make_unique<LobbyRows>();
    Replays::Limits replayLimits;
    replayLimits.memory.ttlMs = m_config.replayTtlMs;
    replayLimits.memory.maxPerMember = m_config.replayMax;
    m_replays = std::make_unique<Replays>(m_clock, replayLimits, m_config.engine == "postgres"_L1);
    if (!startPools(error))
        return 0;
    connect(&m_sweep, &QTimer::timeout, this, &VelunorServer::sweepPresence);
    m_sweep.start(2000);
    if (m_syncedPresence) {
        m_syncThread = new QThread;
        m_syncThread->setObjectName(u"presence-sync"_s);
        m_sync = std::make_unique<PresenceSync>(m_config, m_clock, *m_syncedPresence, *m_polls);
        m_syncThread->start();
        // Must precede the blocking call: while the object still belonged to this thread, the call
        // would wait on itself. Since this thread waits, the lambda may write `ok` and `error`
        // without a lock.
        m_sync->moveToThread(m_syncThread);
        bool ok = false;
        QMetaObject::invokeMethod(
            m_sync.get(), [&] { ok = m_sync->start(error); }, Qt::BlockingQueuedConnection);
        if (!ok)
            return 0;
    }
    // Last, because a scrape reads the front, the pools, the replays and the main worker.
    if (!startMetrics(error))
        return 0;
    return port;
}

bool VelunorServer::startLiveState(QString *error)
{
    if (m_config.redisAddress.isEmpty()) {
        auto memory = std::make_unique<MemoryLiveState>(m_clock);
        // On PostgreSQL another process may share the database: the presence rounds tell.
        const bool alone = m_config.engine == "sqlite"_L1;
        // The plain pointer is taken before ownership moves to m_presence. It stays null on
        // SQLite, where the data lock keeps other processes out, and start() then makes no
        // presence thread.
        m_syncedPresence = alone ? nullptr : memory.get();
        m_presence = std::move(memory);
        m_polls = std::make_unique<PollCache>(alone);
        return true;
    }
    auto redis = std::make_unique<RedisLiveState>(m_clock,
        RedisEndpoint::parse(
            m_config.redisAddress, m_config.redisUser.toUtf8(), m_config.redisPassword),
        m_config.redisPrefix.toUtf8());
    if (!redis->check(error)) {
        *error = u"redis at %1: %2"_s.arg(m_config.redisAddress, *error);
        return false;
    }
    // The link belongs to the live state, and moving the unique_ptr below does not move the
    // object. m_presence is declared ahead of m_room and m_polls, so it is destroyed after them
    // and the link outlives its users.
    m_redis = &redis->link();
    m_room = std::make_unique<RedisRoomState>(redis->link(), m_config.redisPrefix.toUtf8());
    m_polls = std::make_unique<PollCache>(redis->link(), m_config.redisPrefix.toUtf8());
    m_presence = std::move(redis);
    return true;
}
