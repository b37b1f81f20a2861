#pragma once

#include "core/services.h"

#include <QObject>

#include <memory>

class Database;
class Duos;
class Members;
class RoomState;
struct ServerConfig;

/// What one thread that runs handlers owns: its database connection and the services that use
/// it. Opened and destroyed on its own thread.
class Worker : public QObject {
    Q_OBJECT
public:
    struct Shared {
        const ServerConfig &config;
        const Clock &clock;
        LiveState &presence;
        RoomState *room; // shared by every thread; null for the database tables
        Tokens &tokens;
        Passwords &passwords;
        PhotoStore &photos;
        LobbyRows &lobbyRows;
        PollCache &polls;
        Replays *replays = nullptr;
    };

    Worker();
    ~Worker() override;

    /// Opens the database; false with `error` set.
    bool open(const Shared &shared, QString *error);
    Services &services() { return *m_services; }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RoomState> m_ownRoom;
    std::unique_ptr<Members> m_members;
    std::unique_ptr<Duos> m_duos;
    std::unique_ptr<Services> m_services;
};
