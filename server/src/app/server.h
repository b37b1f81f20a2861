#pragma once

#include "config.h"
#include "operation.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>

class Clock;
class HttpFront;
class Respond;
class QHttpServerRequest;
class Database;
class Duos;
class LoginLimiter;
class Members;
class Passwords;
class PhotoStore;
class Presence;
class Tokens;
struct Services;

/// The reference service: HTTP routes for every operation, over one storage engine.
class VelunorServer : public QObject {
    Q_OBJECT
public:
    VelunorServer(const ServerConfig &config, const Clock &clock, QObject *parent = nullptr);
    ~VelunorServer() override;

    /// Opens the storage and listens; returns the port, or 0 with `error` set.
    quint16 start(QString *error);
    Services &services() { return *m_services; }

private:
    void handle(const QHttpServerRequest &req, const Respond &respond);
    void servePhoto(const QString &path, const Respond &respond);
    /// Checks method, size, form and token; an answer when the request goes no further.
    std::optional<QHttpServerResponse> admit(const Operation &op, const QHttpServerRequest &req,
        std::optional<Params> &params, qint64 &member, QString &token);
    void run(const Operation &op, const QHttpServerRequest &req, const Respond &respond);
    void logRequest(const QString &path, qint64 member, QHttpServerResponse::StatusCode status,
        qint64 micros) const;
    void sweepPresence();

    ServerConfig m_config;
    const Clock &m_clock;
    Operations m_operations;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Presence> m_presence;
    std::unique_ptr<Tokens> m_tokens;
    std::unique_ptr<Passwords> m_passwords;
    std::unique_ptr<LoginLimiter> m_logins;
    std::unique_ptr<PhotoStore> m_photos;
    std::unique_ptr<Members> m_members;
    std::unique_ptr<Duos> m_duos;
    std::unique_ptr<Services> m_services;
    QHash<QString, const Operation *> m_byPath;
    std::unique_ptr<HttpFront> m_http;
    QTimer m_sweep;
};
