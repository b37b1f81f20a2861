#include "server.h"

#include "auth/bearer.h"
#include "auth/passwords.h"
#include "auth/tokens.h"
#include "clock.h"
#include "domain/communes.h"
#include "domain/duos.h"
#include "domain/members.h"
#include "domain/rooms.h"
#include "httpfront.h"
#include "listener.h"
#include "live/memorylivestate.h"
#include "live/presencesync.h"
#include "live/redislivestate.h"
#include "media/mediagate.h"
#include "photos/photostore.h"
#include "replay/replays.h"
#include "reply.h"
#include "services.h"
#include "storage/database.h"
#include "storage/datalock.h"
#include "worker.h"
#include "workerpool.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using Status = QHttpServerResponse::StatusCode;

Q_LOGGING_CATEGORY(lcRequests, "velunor.requests")

VelunorServer::VelunorServer(const ServerConfig &config, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_clock(clock)
{
    for (auto add : { addShellOperations, addAccountOperations, addLiveOperations, addDuoOperations,
             addChatroomOperations, addMemberListOperations, addMailOperations,
             addProfileOperations, addSafetyOperations })
        add(m_operations);
}

VelunorServer::~VelunorServer()
{
    // Connections first, then the pools that may still answer them, then the event loop.
    if (m_front)
        m_front->stop();
    m_uploads.reset();
    m_signIns.reset();
    m_writes.reset();
    if (m_syncThread) {
        QMetaObject::invokeMethod(
            m_sync.get(), [this] { m_sync.reset(); }, Qt::BlockingQueuedConnection);
        m_syncThread->quit();
        m_syncThread->wait();
        delete m_syncThread;
    }
    m_replays.reset();
    m_front.reset();
    m_main.reset();
}

Services &VelunorServer::services()
{
    return m_main->services();
}

namespace {

// The serving thread's own storage connection and services.
thread_local Worker *t_serving = nullptr;

constexpr qsizetype DefaultBody = 64 * 1024;

} // namespace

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
    return int(std::clamp<qint64>(room, 16, 1'000'000));
}

bool VelunorServer::startPools(QString *error)
{
    const Worker::Shared shared { m_config, m_clock, *m_presence, *m_tokens, *m_passwords,
        *m_photos };
    m_main = std::make_unique<Worker>();
    if (!m_main->open(shared, error))
        return false;
    try {
        Communes::shipped(); // read once, before the first request
        m_main->services().db.refreshStatistics();
    } catch (const StorageError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    m_writes = std::make_unique<WorkerPool>(u"writes"_s, WritePoolThreads, 4096);
    m_signIns = std::make_unique<WorkerPool>(u"sign-in"_s, SignInPoolThreads, 1024);
    m_uploads = std::make_unique<WorkerPool>(u"uploads"_s, UploadPoolThreads, MaxUploadsPending);
    if (!m_writes->start(shared, error) || !m_signIns->start(shared, error)
        || !m_uploads->start(shared, error))
        return false;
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
            const Operation *op
                = path.startsWith("/api/"_L1) ? m_byPath.value(path.mid(5)) : nullptr;
            return op ? op->maxBody : DefaultBody;
        });
    const auto onStart = [this, shared](int i, QString *why) {
        auto worker = std::make_unique<Worker>();
        if (!worker->open(shared, why))
            return false;
        t_serving = worker.get();
        m_serving[size_t(i)] = std::move(worker);
        return true;
    };
    const auto onEnd = [this](int i) {
        t_serving = nullptr;
        m_serving[size_t(i)].reset();
    };
    return m_front->start(m_listener, m_config.threads, onStart, onEnd, error);
}

quint16 VelunorServer::start(QString *error)
{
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
        m_config.publicUrl = u"http://%1:%2/"_s.arg(m_config.listenAddress).arg(port);
    if (!m_config.publicUrl.endsWith(u'/'))
        m_config.publicUrl += u'/';
    for (const Operation &op : m_operations)
        m_byPath.insert(op.path, &op);
    // Threads that wait for PostgreSQL's answers leave the event loop to the others.
    if (m_config.threads == 0)
        m_config.threads = m_config.engine == "postgres"_L1 ? 8 : 4;
    if (!startLiveState(error))
        return 0;
    m_tokens = std::make_unique<Tokens>(m_clock, *m_presence);
    m_passwords = std::make_unique<Passwords>(m_config.pwhash);
    m_photos = std::make_unique<PhotoStore>(m_config.dataDir);
    Replays::Limits replayLimits;
    replayLimits.memory.ttlMs = m_config.replayTtlMs;
    replayLimits.memory.maxEntries = m_config.replayMax;
    m_replays = std::make_unique<Replays>(m_clock, replayLimits, m_config.engine == "postgres"_L1);
    if (!startPools(error))
        return 0;
    connect(&m_sweep, &QTimer::timeout, this, &VelunorServer::sweepPresence);
    m_sweep.start(2000);
    if (auto *memory = dynamic_cast<MemoryLiveState *>(m_presence.get());
        memory && m_config.engine == "postgres"_L1) {
        m_syncThread = new QThread;
        m_syncThread->setObjectName(u"presence-sync"_s);
        m_sync = std::make_unique<PresenceSync>(m_config, m_clock, *memory);
        m_syncThread->start();
        m_sync->moveToThread(m_syncThread);
        bool ok = false;
        QMetaObject::invokeMethod(
            m_sync.get(), [&] { ok = m_sync->start(error); }, Qt::BlockingQueuedConnection);
        if (!ok)
            return 0;
    }
    return port;
}

void VelunorServer::handle(Request &&req, const Respond &respond)
{
    const QString &path = req.path();
    if (path.startsWith("/api/"_L1)) {
        if (const Operation *op = m_byPath.value(path.mid(5)))
            return route(*op, std::move(req), respond);
    } else if (path.startsWith("/photos/"_L1) && req.method() == Request::Method::Get) {
        return servePhoto(path.mid(8), respond);
    } else if (const auto action = MediaGate::actionFor(path)) {
        QElapsedTimer timer;
        timer.start();
        auto [response, member] = MediaGate::answer(
            t_serving->services(), *action, req.method() == Request::Method::Post, req.body());
        logRequest(path, member, response.statusCode(), timer.nsecsElapsed() / 1000);
        return respond(std::move(response));
    }
    respond(Reply::notFound(u"operation inconnue"_s));
}

void VelunorServer::route(const Operation &op, Request &&req, const Respond &respond)
{
    if (op.pool == Pool::Serving)
        return run(t_serving->services(), op, req, respond);
    WorkerPool &pool = op.pool == Pool::SignIn ? *m_signIns
        : op.pool == Pool::Upload              ? *m_uploads
                                               : *m_writes;
    auto held = std::make_shared<const Request>(std::move(req));
    const bool taken
        = pool.submit([this, &op, held, respond](Services &s) { run(s, op, *held, respond); });
    if (!taken) {
        logRequest(op.path, 0, Status::ServiceUnavailable, 0);
        respond(Reply::error(Status::ServiceUnavailable, u"serveur occupe"_s));
    }
}

void VelunorServer::servePhoto(const QString &path, const Respond &respond)
{
    const bool placeholder = path == "defaut.jpg"_L1;
    const QStringList parts = path.split(u'/');
    std::optional<QString> file;
    if (placeholder)
        file = m_photos->placeholderFile();
    else if (parts.size() == 3)
        file = m_photos->fileFor(parts[0], parts[1], parts[2]);
    if (!file)
        return respond(Reply::notFound(u"photo inconnue"_s));
    QHttpServerResponse response = QHttpServerResponse::fromFile(*file);
    if (response.statusCode() == Status::Ok) {
        response.setHeader("Cache-Control",
            placeholder ? PhotoStore::PlaceholderCaching : PhotoStore::PhotoCaching);
    }
    respond(std::move(response));
}

namespace {

QByteArray headerValue(const Request &req, const char *name)
{
    for (const auto &[header, value] : req.headers()) {
        if (header.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Runs the handler; a storage fault becomes the answer, so whoever records it sees it too.
void dispatch(const Operation &op, Call &call, const Respond &respond)
{
    try {
        if (op.asyncHandler)
            return op.asyncHandler(call, respond);
        respond(op.handler(call));
    } catch (const StorageError &) {
        respond(Reply::error(Status::InternalServerError, u"stockage indisponible"_s));
    }
}

} // namespace

std::optional<QHttpServerResponse> VelunorServer::admit(Services &s, const Operation &op,
    const Request &req, std::optional<Params> &params, qint64 &member, QString &token)
{
    if (req.method() != Request::Method::Post)
        return Reply::error(Status::MethodNotAllowed, u"POST attendu"_s);
    if (req.body().size() > op.maxBody)
        return Reply::error(Status::PayloadTooLarge, u"requete trop grande"_s);
    params = Params::fromForm(req.body());
    if (!params)
        return Reply::badRequest(u"formulaire invalide"_s);
    member = 0;
    token = bearerToken(headerValue(req, "authorization"));
    if (op.needsToken) {
        const auto resolved = m_tokens->resolve(s.db, token);
        if (!resolved)
            return Reply::error(Status::Unauthorized, u"jeton absent ou inconnu"_s);
        member = *resolved;
        m_presence->touch(member);
    }
    return std::nullopt;
}

void VelunorServer::run(
    Services &s, const Operation &op, const Request &req, const Respond &respond)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<Params> params;
    qint64 member = 0;
    QString token;
    try {
        if (auto refusal = admit(s, op, req, params, member, token)) {
            logRequest(op.path, member, refusal->statusCode(), timer.nsecsElapsed() / 1000);
            return respond(std::move(*refusal));
        }
    } catch (const StorageError &) {
        logRequest(op.path, member, Status::InternalServerError, timer.nsecsElapsed() / 1000);
        return respond(Reply::error(Status::InternalServerError, u"stockage indisponible"_s));
    }
    const Respond logged
        = respond.observed([this, path = op.path, member, timer](const QHttpServerResponse &r) {
              logRequest(path, member, r.statusCode(), timer.nsecsElapsed() / 1000);
          });
    Call call { *params, member, req.remoteAddress(), token, s };
    const auto apply = [&op, &call](const Respond &answer) { dispatch(op, call, answer); };
    const QByteArray key = op.remembersAnswer ? headerValue(req, "idempotency-key") : QByteArray();
    if (key.isEmpty())
        return apply(logged);
    if (!ReplayId::validKey(key))
        return logged(Reply::badRequest(u"cle d'idempotence invalide"_s));
    m_replays->handle(s, ReplayId::of(key, op.path, member, req.body()), logged, apply);
}

void VelunorServer::logRequest(
    const QString &path, qint64 member, Status status, qint64 micros) const
{
    if (m_config.logRequests)
        qCInfo(lcRequests, "%s member=%lld status=%d %lldus", qPrintable(path), member, int(status),
            micros);
}

void VelunorServer::sweepPresence()
{
    try {
        for (qint64 member : m_presence->sweep())
            Rooms::leave(services().db, member);
    } catch (const StorageError &) {
        // The next sweep tries again.
    }
}

bool VelunorServer::startLiveState(QString *error)
{
    if (m_config.redisAddress.isEmpty()) {
        m_presence = std::make_unique<MemoryLiveState>(m_clock);
        return true;
    }
    auto redis = std::make_unique<RedisLiveState>(
        m_clock, m_config.redisAddress, m_config.redisPrefix.toUtf8());
    if (!redis->check(error)) {
        *error = u"redis at %1: %2"_s.arg(m_config.redisAddress, *error);
        return false;
    }
    m_presence = std::move(redis);
    return true;
}
