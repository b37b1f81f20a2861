/*
 * Opens one thread's database connection and builds on it the members, duos and, if needed, room
 * state, then bundles them with the server-wide objects into the Services that handlers receive.
 */
#include "worker.h"

#include "core/config.h"
#include "domain/duos.h"
#include "domain/members.h"
#include "live/sqlroomstate.h"
#include "storage/database.h"

Worker::Worker() = default;

Worker::~Worker()
{
    // Users go before what they refer to; the connection is last.
    m_services.reset();
    m_duos.reset();
    m_members.reset();
    m_ownRoom.reset();
    m_db.reset();
}

bool Worker::open(const Shared &shared, QString *error)
{
    m_db = Database::open(shared.config, error);
    if (!m_db)
        return false;
    RoomState *room = shared.room;
    // Without a shared room, this worker keeps its own on its own connection.
    if (!room) {
        m_ownRoom = std::make_unique<SqlRoomState>(*m_db);
        room = m_ownRoom.get();
    }
    m_members = std::make_unique<Members>(*m_db, shared.polls, shared.config.publicUrl);
    m_duos = std::make_unique<Duos>(*m_db, shared.presence, *room, shared.polls, shared.clock);
    m_services.reset(new Services { shared.config, shared.clock, *m_db, shared.presence, *room,
        shared.tokens, shared.passwords, shared.photos, *m_members, *m_duos, shared.lobbyRows,
        shared.polls, this, shared.replays });
    return true;
}
