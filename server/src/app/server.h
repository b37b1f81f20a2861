#pragma once

#include "core/config.h"
#include "core/operation.h"
#include "core/readiness.h"
#include "metrics/registry.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class Clock;
class DataLock;
class HealthListener;
class HttpFront;
class RedisLink;
class RequestMetrics;
class Passwords;
class PhotoStore;
class LobbyRows;
class PollCache;
class LiveState;
class MemoryLiveState;
class PresenceSync;
class Replays;
class RoomState;
class QThread;
class Request;
class Respond;
class Tokens;
class Worker;
class WorkerPool;
struct Services;

/// The reference service: every operation over HTTP, on a pool of serving threads that share
/// one event loop, one storage and the in-memory presence.
class VelunorServer : public QObject {
    Q_OBJECT
public:
    VelunorServer(const ServerConfig &config, const Clock &clock, QObject *parent = nullptr);
    ~VelunorServer() override;

    /// Opens the storage and listens; returns the port, or 0 with `error` set.
    quint16 start(QString *error);
    /// Reads the TLS certificate and key again for new connections; logs the outcome, and on
    /// failure keeps the ones in use.
    void reloadTls();
    /// The services of the main thread (seeding, sweeps, tests).
    Services &services();
    /// Whether the process takes new work; a stop request begins the drain here.
    Readiness &readiness() { return m_readiness; }
    /// The port of the metrics and health answers; 0 when they are off.
    quint16 metricsPort() const { return m_metricsPort; }

private:
    bool startPools(QString *error);
    void holdReplayOwner();
    void handle(Request &&req, const Respond &respond);
    /// Runs the operation here (serving thread) or hands it to its pool.
    void route(const Operation &op, Request &&req, const Respond &respond);
    void servePhoto(const QString &path, const Respond &respond);
    /// Checks method, size, form and token; an answer when the request goes no further.
    std::optional<QHttpServerResponse> admit(Services &s, const Operation &op, const Request &req,
        std::optional<Params> &params, qint64 &member, QString &token);
    void run(Services &s, const Operation &op, const Request &req, const Respond &respond);
    /// Counts an operation's answer and logs it.
    void answered(const Operation &op, qint64 member, QHttpServerResponse::StatusCode status,
        qint64 micros, const QByteArray &requestId = {}) const;
    void logRequest(const QString &path, qint64 member, QHttpServerResponse::StatusCode status,
        qint64 micros, const QByteArray &requestId = {}) const;
    void sweepPresence();
    int connectionLimit() const;
    bool startLiveState(QString *error);
    bool startMetrics(QString *error);
    void collectState(Exposition &out);
    /// Empty when the stores answer; else which does not.
    QString unready();

    static constexpr int WritePoolThreads = 4;
    static constexpr int SignInPoolThreads = 2;
    // Each upload in hand holds its body and, while it is checked, the picture's coefficients.
    // Room for more waiting bodies (at most 4 MB each) than a few members sending crafted files
    // at the same moment fill: a refused sender is paused, not its neighbours.
    static constexpr int UploadPoolThreads = 2;
    static constexpr int MaxUploadsPending = 16;

    std::unique_ptr<DataLock> m_dataLock; // SQLite: this process alone on the data file

    /// The serving thread's own storage connection and services.
    static thread_local Worker *t_serving;

    ServerConfig m_config;
    const Clock &m_clock;
    Operations m_operations;
    int m_listener = -1;
    QHash<QString, const Operation *> m_byPath;
    std::unique_ptr<LiveState> m_presence;
    // The memory form on a database other processes may share: its rounds tell them presence.
    MemoryLiveState *m_syncedPresence = nullptr;
    std::unique_ptr<RoomState> m_room; // in Redis; null for the database tables
    std::unique_ptr<Tokens> m_tokens;
    std::unique_ptr<Passwords> m_passwords;
    std::unique_ptr<PhotoStore> m_photos;
    std::unique_ptr<LobbyRows> m_lobbyRows;
    std::unique_ptr<PollCache> m_polls;
    std::unique_ptr<Replays> m_replays;
    std::unique_ptr<Worker> m_main;
    std::vector<std::unique_ptr<Worker>> m_serving; // one per serving thread, made there
    std::unique_ptr<WorkerPool> m_writes;
    std::unique_ptr<WorkerPool> m_signIns;
    std::unique_ptr<WorkerPool> m_uploads;
    std::unique_ptr<HttpFront> m_front;
    QTimer m_sweep;
    qint64 m_lastPrune = 0; // steady ms of the last prune of kept reports and held pseudonyms
    std::unique_ptr<PresenceSync> m_sync;
    QThread *m_syncThread = nullptr;
    RedisLink *m_redis = nullptr; // the live state's, when it is in Redis
    Readiness m_readiness;
    std::unique_ptr<RequestMetrics> m_requests;
    Registry m_registry;
    std::unique_ptr<HealthListener> m_health;
    quint16 m_metricsPort = 0;
};
