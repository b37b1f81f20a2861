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

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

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
             addProfileOperations })
        add(m_operations);
}

VelunorServer::~VelunorServer()
{
    if (m_syncThread) {
        QMetaObject::invokeMethod(
            m_sync.get(), [this] { m_sync.reset(); }, Qt::BlockingQueuedConnection);
        m_syncThread->quit();
        m_syncThread->wait();
        delete m_syncThread;
    }
    // Each worker goes on its own thread, then the threads stop.
    for (size_t i = 1; i < m_workers.size(); ++i) {
        QMetaObject::invokeMethod(
            m_workers[i].get(), [this, i] { m_workers[i].reset(); }, Qt::BlockingQueuedConnection);
        m_threads[i - 1]->quit();
        m_threads[i - 1]->wait();
        delete m_threads[i - 1];
    }
    if (!m_workers.empty())
        m_workers[0].reset();
}

Services &VelunorServer::services()
{
    return m_workers.front()->services();
}

quint16 VelunorServer::start(QString *error)
{
    if (m_config.engine == "sqlite"_L1) {
        m_dataLock = std::make_unique<DataLock>();
        if (!m_dataLock->acquire(m_config.dataDir, error))
            return 0;
    }
    quint16 port = 0;
    const int threads = std::max(1, m_config.threads);
    QList<int> sockets;
    for (int i = 0; i < threads; ++i) {
        const int fd = Listener::open(
            QHostAddress(m_config.listenAddress), i == 0 ? m_config.port : port, &port, error);
        if (fd < 0) {
            *error = u"cannot listen on %1:%2: %3"_s.arg(m_config.listenAddress)
                         .arg(m_config.port)
                         .arg(*error);
            return 0;
        }
        sockets << fd;
    }
    m_config.port = port;
    if (m_config.publicUrl.isEmpty())
        m_config.publicUrl = u"http://%1:%2/"_s.arg(m_config.listenAddress).arg(port);
    if (!m_config.publicUrl.endsWith(u'/'))
        m_config.publicUrl += u'/';
    for (const Operation &op : m_operations)
        m_byPath.insert(op.path, &op);
    if (!startLiveState(error))
        return 0;
    m_tokens = std::make_unique<Tokens>(m_clock, *m_presence);
    m_passwords = std::make_unique<Passwords>(m_config.pwhash);
    m_photos = std::make_unique<PhotoStore>(m_config.dataDir);
    Replays::Limits replayLimits;
    replayLimits.memory.ttlMs = m_config.replayTtlMs;
    replayLimits.memory.maxEntries = m_config.replayMax;
    m_replays = std::make_unique<Replays>(m_clock, replayLimits, m_config.engine == "postgres"_L1);
    const Worker::Shared shared { m_config, m_clock, *m_presence, *m_tokens, *m_passwords,
        *m_photos };
    auto handler = [this](Worker &worker, const QHttpServerRequest &req, const Respond &respond) {
        handle(worker, req, respond);
    };
    for (int i = 0; i < threads; ++i) {
        auto worker = std::make_unique<Worker>();
        bool ok = false;
        if (i == 0) {
            ok = worker->setUp(shared, sockets[i], handler, error);
            if (ok) {
                try {
                    Communes::shipped(); // read once, before the first request
                    worker->services().db.refreshStatistics();
                } catch (const StorageError &e) {
                    *error = QString::fromUtf8(e.what());
                    ok = false;
                }
            }
        } else {
            auto *thread = new QThread;
            thread->setObjectName(u"serving-%1"_s.arg(i));
            m_threads.push_back(thread);
            thread->start();
            worker->moveToThread(thread);
            QMetaObject::invokeMethod(
                worker.get(), [&] { ok = worker->setUp(shared, sockets[i], handler, error); },
                Qt::BlockingQueuedConnection);
        }
        m_workers.push_back(std::move(worker));
        if (!ok)
            return 0;
    }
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

void VelunorServer::handle(Worker &worker, const QHttpServerRequest &req, const Respond &respond)
{
    const QString path = req.url().path();
    if (path.startsWith("/api/"_L1)) {
        if (const Operation *op = m_byPath.value(path.mid(5)))
            return run(worker.services(), *op, req, respond);
    } else if (path.startsWith("/photos/"_L1) && req.method() == QHttpServerRequest::Method::Get) {
        return servePhoto(path.mid(8), respond);
    } else if (const auto action = MediaGate::actionFor(path)) {
        QElapsedTimer timer;
        timer.start();
        auto [response, member] = MediaGate::answer(worker.services(), *action,
            req.method() == QHttpServerRequest::Method::Post, req.body());
        logRequest(path, member, response.statusCode(), timer.nsecsElapsed() / 1000);
        return respond(std::move(response));
    }
    respond(Reply::notFound(u"operation inconnue"_s));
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

QByteArray headerValue(const QHttpServerRequest &req, const char *name)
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
    const QHttpServerRequest &req, std::optional<Params> &params, qint64 &member, QString &token)
{
    if (req.method() != QHttpServerRequest::Method::Post)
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
    Services &s, const Operation &op, const QHttpServerRequest &req, const Respond &respond)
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
    Call call { *params, member, req.remoteAddress().toString(), token, s };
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
