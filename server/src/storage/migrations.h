#pragma once

#include <QString>

class Database;
class QSqlDatabase;

/// Applies the numbered migrations (resources :/velunor/migrations/NNN_name.sql) that the
/// database has not seen yet, each in its own transaction, in number order.
bool applyMigrations(Database &database, QSqlDatabase &db, QString *error);
