#include "database.h"

#include "core/config.h"
#include "metrics/hooks.h"
#include "migrations.h"
#include "writeturn.h"

#include <QAtomicInt>
#include <QDir>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>
#include <utility>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcStorage, "velunor.storage")

namespace {

// Qt registers connections by name, and opening a second one under a name in use would replace the
// first; the counter keeps names distinct within the process.
QAtomicInt connectionCounter;

// A failed statement told without its values: drivers put them in their messages (PostgreSQL's
// echoes the statement with the values written in, and constraint details quote them), so
// only the statement's own text, which holds placeholders, and the error code are told.
std::string describeFailure(const QString &sql, const QSqlError &error)
{
    // simplified() folds the statement's line breaks and runs of spaces, so the log message stays
    // on one short line.
    const QString statement = sql.simplified().left(80);
    return u"statement failed (code %1): %2"_s
        .arg(error.nativeErrorCode().isEmpty() ? u"?"_s : error.nativeErrorCode(), statement)
        .toStdString();
}

// A statement that may write takes this process's turn for the file (SQLite).
bool mayWrite(const QSqlQuery &query)
{
    const QVariant handle = query.result()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return true;
    auto *statement = *static_cast<sqlite3_stmt *const *>(handle.constData());
    return statement && !sqlite3_stmt_readonly(statement);
}

} // namespace

// "host=… port=… dbname=… user=… password=…"; other keys go to the driver's options.
void applyConnInfo(QSqlDatabase &db, const QString &connInfo)
{
    QStringList options;
    // Pairs are split at spaces, so a value can't contain one. Only the first "=" separates key
    // from value, so a password may contain others. A pair such as sslmode=require goes to the
    // options unchanged.
    for (const QString &pair : connInfo.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const QString key = pair.left(eq), value = pair.mid(eq + 1);
        if (key == "host"_L1)
            db.setHostName(value);
        else if (key == "port"_L1)
            db.setPort(value.toInt());
        else if (key == "dbname"_L1)
            db.setDatabaseName(value);
        else if (key == "user"_L1)
            db.setUserName(value);
        else if (key == "password"_L1)
            db.setPassword(value);
        else
            options << pair;
    }
    db.setConnectOptions(options.join(u';'));
}

Database::Database(Engine engine, const QString &connection)
    : m_engine(engine)
    , m_connection(connection)
{
}

Database::~Database()
{
    // The order matters: queries go before the connection closes, and m_db must drop its handle
    // before removeDatabase(), or Qt warns that the connection is still in use.
    qDeleteAll(m_prepared);
    m_prepared.clear();
    qDeleteAll(m_composed);
    m_composed.clear();
    if (m_engine == Engine::Sqlite && m_db.isOpen())
        QSqlQuery(m_db).exec(u"PRAGMA optimize"_s); // as SQLite advises on closing
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

std::unique_ptr<Database> Database::open(const ServerConfig &config, QString *error)
{
    const bool postgres = config.engine == "postgres"_L1;
    const QString name = u"velunor-%1"_s.arg(connectionCounter.fetchAndAddRelaxed(1));
    std::unique_ptr<Database> db(new Database(postgres ? Engine::Postgres : Engine::Sqlite, name));
    db->m_db = QSqlDatabase::addDatabase(postgres ? u"QPSQL"_s : u"QSQLITE"_s, name);
    if (postgres) {
        applyConnInfo(db->m_db, config.pgConnInfo);
    } else {
        QDir().mkpath(config.dataDir);
        const QString file = QDir(config.dataDir).filePath(u"velunor.sqlite"_s);
        db->m_db.setDatabaseName(file);
        db->m_writeTurn = WriteTurn::forFile(file);
        db->m_db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    }
    if (!db->m_db.open()) {
        *error = db->m_db.lastError().text();
        return nullptr;
    }
    try {
        if (postgres)
            db->scalar("SELECT set_config('client_min_messages', 'warning', false)");
        if (!postgres) {
            // WAL with FULL sync: every answered write survives a crash or a power loss.
            db->scalar("PRAGMA journal_mode=WAL");
            db->scalar("PRAGMA synchronous=FULL");
            db->scalar("PRAGMA foreign_keys=ON");
        }
        if (!db->migrate(error))
            return nullptr;
    } catch (const StorageError &e) {
        *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return db;
}

// The caller owns the returned query; on failure it is deleted here before the throw.
QSqlQuery *Database::prepare(const QString &sql)
{
    auto *query = new QSqlQuery(m_db);
    if (!query->prepare(sql)) {
        const QString message = query->lastError().text();
        delete query;
        throw StorageError("prepare failed: " + message.toStdString());
    }
    return query;
}

QSqlQuery &Database::run(const char *sql, const QVariantList &values)
{
    // operator[] inserts a null pointer for a new statement, and the reference lets the assignment
    // below fill that slot.
    QSqlQuery *&query = m_prepared[sql];
    if (!query) {
        try {
            query = prepare(QString::fromUtf8(sql));
        } catch (const StorageError &) {
            // Takes the empty slot out again, so the cache holds no null entry after a failed
            // prepare.
            m_prepared.remove(sql);
            throw;
        }
    }
    return execute(*query, values);
}

// For SQL text built at run time. Each distinct text stays prepared until the destructor, so
// values belong in the placeholders and not in the text.
QSqlQuery &Database::runComposed(const QString &sql, const QVariantList &values)
{
    QSqlQuery *&query = m_composed[sql];
    if (!query) {
        try {
            query = prepare(sql);
        } catch (const StorageError &) {
            m_composed.remove(sql);
            throw;
        }
    }
    return execute(*query, values);
}

QSqlQuery &Database::execute(QSqlQuery &query, const QVariantList &values)
{
    query.finish();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // A null QString would bind as SQL NULL; texts are never NULL here.
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        query.bindValue(int(i), nullText ? QVariant(u""_s) : value);
    }
    const bool alone = m_writeTurn && m_transactionDepth == 0 && mayWrite(query);
    const WriteTurnHolder turn(alone ? m_writeTurn.get() : nullptr);
    Metrics::RoundTrip trip(Metrics::database); // the statement itself, not the wait for its turn
    if (!query.exec()) {
        trip.fail();
        const std::string failure = describeFailure(query.lastQuery(), query.lastError());
        qCWarning(lcStorage, "%s", failure.c_str());
        throw StorageError(failure);
    }
    return query;
}

QVariant Database::scalar(const char *sql, const QVariantList &values)
{
    QSqlQuery &query = run(sql, values);
    QVariant value;
    if (query.next()) {
        // Read by position, so the statement must give that one column and no other.
        if (query.record().count() != 1)
            throw StorageError("a scalar statement gives more than one column");
        value = query.value(0);
    }
    query.finish();
    return value;
}

// SQLite's deferred BEGIN reads under a snapshot that its first write cannot upgrade once another
// connection has committed (SQLITE_BUSY at once, no busy wait): a transaction that reads before
// it writes takes the write lock first, waiting its turn.
bool Database::begin()
{
    if (m_engine == Engine::Postgres)
        return m_db.transaction();
    QSqlQuery begin(m_db);
    return begin.exec(u"BEGIN IMMEDIATE"_s);
}

void Database::transaction(const std::function<void()> &work)
{
    // Nested calls join the outer transaction.
    if (m_transactionDepth++ > 0) {
        work();
        --m_transactionDepth;
        return;
    }
    {
        const WriteTurnHolder turn(m_writeTurn.get());
        runOutermost(work);
    }
    // Now outside the turn: what runs after the commit may write again.
    const auto done = std::exchange(m_afterCommit, {});
    for (const auto &fn : done)
        fn();
}

void Database::runOutermost(const std::function<void()> &work)
{
    if (!begin()) {
        m_transactionDepth = 0;
        throw StorageError("cannot begin a transaction");
    }
    try {
        work();
    } catch (...) {
        m_db.rollback();
        m_transactionDepth = 0;
        m_afterCommit.clear();
        throw;
    }
    m_transactionDepth = 0;
    Metrics::RoundTrip trip(Metrics::database);
    if (!m_db.commit()) {
        trip.fail();
        m_afterCommit.clear();
        const std::string failure = describeFailure("COMMIT", m_db.lastError());
        qCWarning(lcStorage, "%s", failure.c_str());
        throw StorageError(failure);
    }
}

// Outside a transaction there is nothing to wait for, so the function runs immediately.
void Database::afterCommit(std::function<void()> done)
{
    if (m_transactionDepth > 0)
        m_afterCommit.push_back(std::move(done));
    else
        done();
}

bool Database::migrate(QString *error)
{
    return applyMigrations(*this, m_db, error);
}

void Database::refreshStatistics()
{
    // PostgreSQL's autovacuum keeps its own statistics; SQLite has none until asked.
    if (m_engine == Engine::Sqlite)
        scalar("ANALYZE");
}

bool Database::integrityOk()
{
    if (m_engine == Engine::Sqlite)
        return scalar("PRAGMA integrity_check").toString() == "ok"_L1;
    // For PostgreSQL this shows only that the catalogue answers and lists at least one ordinary
    // table; it does not examine the data.
    return scalar("SELECT count(*) FROM pg_class WHERE relkind = 'r'").toLongLong() > 0;
}
