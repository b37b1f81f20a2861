#pragma once

#include <QSet>
#include <QtGlobal>

class Database;
class Duos;
class PollCache;
class RoomState;

/// Blocks between members. A block works both ways: neither member reaches or sees the other.
namespace Blocks {

/// True when either member blocks the other.
bool between(Database &db, qint64 a, qint64 b);
/// True when `blocker` blocks `blocked` (not the other way).
bool blocks(Database &db, qint64 blocker, qint64 blocked);
/// Everyone the member blocks or is blocked by. Whoever blocks or unblocks tells `polls`.
QSet<qint64> around(Database &db, PollCache &polls, qint64 member);
/// The blocker blocks: pending duo requests and who-watches-whom rows between them go, an
/// open duo between them ends.
void block(Database &db, RoomState &room, Duos &duos, qint64 blocker, qint64 blocked, qint64 now);
void unblock(Database &db, qint64 blocker, qint64 blocked);

} // namespace Blocks
