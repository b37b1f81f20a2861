#pragma once

#include <QtGlobal>

class Database;

namespace Rooms {

/// The member leaves the chat room: his place and who-watches-whom rows with him go.
void leave(Database &db, qint64 member);

} // namespace Rooms
