/*
 * One transaction covers all three statements, so no watch row outlives the member's place through
 * a partial failure.
 */
#include "rooms.h"

#include "storage/database.h"
#include "storage/sql_community.h"

namespace Rooms {

void leave(Database &db, qint64 member)
{
    db.transaction([&] {
        db.run(Sql::leaveRoom, { member });
        db.run(Sql::clearWatchesBy, { member });
        db.run(Sql::clearWatchesOf, { member });
    });
}

} // namespace Rooms
