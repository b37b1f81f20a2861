#pragma once

#include "config.h"
#include "operation.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class Clock;
class DataLock;
class Passwords;
class PhotoStore;
class LiveState;
class MemoryLiveState;
class PresenceSync;
class Replays;
class QHttpServerRequest;
class QThread;
class Respond;
class Tokens;
class Worker;
struct Services;

/// The reference service: every operation over HTTP, on several serving threads that share
/// one port, one storage and the in-memory presence.
class VelunorServer : public QObject {
    Q_OBJECT
public:
    VelunorServer(const ServerConfig &config, const Clock &clock, QObject *parent = nullptr);
    ~VelunorServer() override;

    /// Opens the storage and listens; returns the port, or 0 with `error` set.
    quint16 start(QString *error);
    /// The services of the main thread's worker.
    Services &services();

private:
    void handle(Worker &worker, const QHttpServerRequest &req, const Respond &respond);
    void servePhoto(const QString &path, const Respond &respond);
    /// Checks method, size, form and token; an answer when the request goes no further.
    std::optional<QHttpServerResponse> admit(Services &s, const Operation &op,
        const QHttpServerRequest &req, std::optional<Params> &params, qint64 &member,
        QString &token);
    void run(
        Services &s, const Operation &op, const QHttpServerRequest &req, const Respond &respond);
    void logRequest(const QString &path, qint64 member, QHttpServerResponse::StatusCode status,
        qint64 micros) const;
    void sweepPresence();
    bool startLiveState(QString *error);

    std::unique_ptr<DataLock> m_dataLock; // SQLite: this process alone on the data file
    ServerConfig m_config;
    const Clock &m_clock;
    Operations m_operations;
    QHash<QString, const Operation *> m_byPath;
    std::unique_ptr<LiveState> m_presence;
    std::unique_ptr<Tokens> m_tokens;
    std::unique_ptr<Passwords> m_passwords;
    std::unique_ptr<PhotoStore> m_photos;
    std::unique_ptr<Replays> m_replays;
    std::vector<std::unique_ptr<Worker>> m_workers; // the first runs on the main thread
    std::vector<QThread *> m_threads;
    QTimer m_sweep;
    std::unique_ptr<PresenceSync> m_sync;
    QThread *m_syncThread = nullptr;
};
