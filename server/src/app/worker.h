#pragma once

#include "services.h"

#include <QObject>

#include <functional>
#include <memory>

class Database;
class Duos;
class HttpFront;
class Members;
class QHttpServerRequest;
class QTcpServer;
class Respond;
struct ServerConfig;

/// What one serving thread owns: its database connection, its HTTP front on the shared port,
/// and the services that use them. Made and destroyed on its own thread.
class Worker : public QObject {
    Q_OBJECT
public:
    struct Shared {
        const ServerConfig &config;
        const Clock &clock;
        LiveState &presence;
        Tokens &tokens;
        Passwords &passwords;
        PhotoStore &photos;
    };

    Worker();
    ~Worker() override;

    /// Opens the database and listens on `fd`, a bound socket; false with `error` set.
    using Handler = std::function<void(Worker &, const QHttpServerRequest &, const Respond &)>;
    bool setUp(const Shared &shared, int fd, Handler handler, QString *error);
    Services &services() { return *m_services; }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Members> m_members;
    std::unique_ptr<Duos> m_duos;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<HttpFront> m_front;
};
