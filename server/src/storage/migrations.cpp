/*
 * Brings the schema up to date: it reads the highest recorded version, walks the script files in
 * name order and runs those above it that suit the engine. Each script is fitted to the engine's
 * dialect, cut into statements and executed in the same transaction that records its version, so a
 * failed script leaves neither changes nor a version row.
 */
#include "migrations.h"

#include "database.h"
#include "sql.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

QString dialect(QString script, Database::Engine engine)
{
    const bool sqlite = engine == Database::Engine::Sqlite;
    return script.replace(u"{{serial}}"_s,
        sqlite ? u"INTEGER PRIMARY KEY AUTOINCREMENT"_s : u"BIGSERIAL PRIMARY KEY"_s);
}

QStringList statements(const QString &script)
{
    QStringList lines;
    for (const QString &line : script.split(u'\n')) {
        if (!line.trimmed().startsWith("--"_L1))
            lines << line;
    }
    // A trigger's body holds statements of its own: it runs up to its END.
    QStringList result;
    QString pending;
    for (const QString &piece : lines.join(u'\n').split(u';')) {
        // The split removed the semicolon, so it is put back between pieces. "CREATE TRIGGER t ...
        // BEGIN DELETE ...; END;" gives two pieces: the first does not end in END and waits, the
        // second completes it as one statement.
        pending += pending.isEmpty() ? piece.trimmed() : u';' + piece;
        const QString upper = pending.trimmed().toUpper();
        if (upper.startsWith("CREATE TRIGGER"_L1) && !upper.endsWith("END"_L1))
            continue;
        if (!pending.trimmed().isEmpty())
            result << pending.trimmed();
        pending.clear();
    }
    return result;
}

/// "NNN_name.sql" applies to both engines, "NNN_name.sqlite.sql" to SQLite only.
bool forEngine(const QString &file, Database::Engine engine)
{
    const QStringList parts = file.split(u'.');
    if (parts.size() == 2)
        return true;
    // The middle part may also name PostgreSQL, as in "NNN_name.postgres.sql". A name with any
    // other middle part or more dots runs on neither engine.
    return parts.size() == 3
        && parts[1] == (engine == Database::Engine::Sqlite ? "sqlite"_L1 : "postgres"_L1);
}

bool runScript(QSqlDatabase &db, const QString &script, QString *error)
{
    QSqlQuery ddl(db);
    for (const QString &statement : statements(script)) {
        if (!ddl.exec(statement)) {
            *error = ddl.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool applyMigrations(Database &database, QSqlDatabase &db, QString *error)
{
    QSqlQuery setup(db);
    if (!setup.exec(QString::fromUtf8(Sql::createMigrationsTable))) {
        *error = setup.lastError().text();
        return false;
    }
    // Several server processes may start together on one PostgreSQL.
    if (database.engine() == Database::Engine::Postgres)
        database.scalar(Sql::lockMigrations);
    // Read after the lock is held: a process that had to wait then sees the versions the first one
    // recorded and skips them.
    const qint64 applied = database.scalar(Sql::lastMigration).toLongLong();
    QDir dir(u":/velunor/migrations"_s);
    for (const QString &file : dir.entryList({ u"*.sql"_s }, QDir::Files, QDir::Name)) {
        // "012_name.sql" gives 12. A name without a leading number gives 0 and is skipped. The
        // version is a primary key, so two files that run on one engine cannot share a number.
        const qint64 version = file.section(u'_', 0, 0).toLongLong();
        if (version <= applied || !forEngine(file, database.engine()))
            continue;
        QFile source(dir.filePath(file));
        source.open(QIODevice::ReadOnly);
        const QString script = dialect(QString::fromUtf8(source.readAll()), database.engine());
        db.transaction();
        if (!runScript(db, script, error)) {
            db.rollback();
            *error = file + u": "_s + *error;
            return false;
        }
        QSqlQuery record(db);
        record.prepare(QString::fromUtf8(Sql::recordMigration));
        record.addBindValue(version);
        if (!record.exec() || !db.commit()) {
            *error = record.lastError().text() + db.lastError().text();
            db.rollback();
            return false;
        }
    }
    // The advisory lock belongs to the session, so the commits above do not release it.
    if (database.engine() == Database::Engine::Postgres)
        database.scalar(Sql::unlockMigrations);
    return true;
}
