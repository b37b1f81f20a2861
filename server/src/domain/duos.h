#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

class Clock;
class Database;
class LiveState;
class PollCache;
class RoomState;

/// A duo in progress.
struct Duo {
    qint64 id = 0;
    qint64 requester = 0;
    qint64 recipient = 0;
    bool joined = false; // the requester's duo screen has shown up
    qint64 partnerOf(qint64 member) const { return member == requester ? recipient : requester; }
};

/// Duos in progress. A duo ends when a member leaves it, or when one of its members is gone:
/// silent for the presence timeout, or, once in the duo screen, without duo heartbeat for the
/// duo timeout. That is checked whenever a duo is looked up, so no sweep is needed for it.
class Duos {
public:
    Duos(Database &db, LiveState &live, RoomState &room, PollCache &polls, const Clock &clock)
        : m_db(db)
        , m_presence(live)
        , m_room(room)
        , m_polls(polls)
        , m_clock(clock)
    {
    }

    std::optional<Duo> activeOf(qint64 member);
    std::optional<Duo> activeWith(qint64 member, qint64 partner);
    /// The recipient accepts the requester's pending request `duo`.
    void start(qint64 duo, qint64 requester, qint64 recipient);
    void end(const Duo &duo);
    void endAllOf(qint64 member);
    /// The member's duo screen is running: a duo heartbeat; the requester has joined.
    void beat(const Duo &duo, qint64 member);

private:
    QList<Duo> rowsOf(qint64 member);
    bool alive(const Duo &duo);
    bool memberStillThere(qint64 member, qint64 startedAt) const;

    Database &m_db;
    LiveState &m_presence;
    RoomState &m_room;
    PollCache &m_polls;
    const Clock &m_clock;
};
