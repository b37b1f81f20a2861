#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

class Clock;
class Database;
class MemoryLiveState;
class PollCache;
struct ServerConfig;

/// Shares presence with the other server processes on one PostgreSQL: every round it writes
/// the members seen here since the last round (one statement, so each member's row is written
/// at most once a round) and reads those the others have seen. Runs on a thread of its own,
/// with its own connection, so a round never holds up a request. Each round also tells the
/// poll cache whether this process is the database's only server.
class PresenceSync : public QObject {
    Q_OBJECT
public:
    PresenceSync(const ServerConfig &config, const Clock &clock, MemoryLiveState &presence,
        PollCache &polls);
    ~PresenceSync() override;
    /// Opens the connection and starts the rounds; call on the sync thread.
    bool start(QString *error);
    /// Writes the members seen since the last round and reads the others'; on the sync thread.
    void round();

private:
    void checkAlone();

    const ServerConfig &m_config;
    const Clock &m_clock;
    MemoryLiveState &m_presence;
    PollCache &m_polls;
    std::unique_ptr<Database> m_db;
    QTimer *m_timer = nullptr;
};
