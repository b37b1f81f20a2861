#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct ServerConfig;

/// Sets `db` from a PostgreSQL connection string, "host=… port=… dbname=… user=… password=…";
/// other keys go to the driver's options.
void applyConnInfo(QSqlDatabase &db, const QString &connInfo);

/// A storage fault; the dispatcher turns it into a 500 answer.
class WriteTurn;

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The one storage interface of the server, over SQLite or PostgreSQL. Every statement is a
/// prepared statement, prepared once per connection and reused. A PostgreSQL connection found
/// lost (a restarted or failed-over server) fails the statement that met it, then opens again
/// on a later use outside a transaction, at most once per RetryMs, its statements prepared anew.
class Database {
public:
    enum class Engine { Sqlite, Postgres };
    static constexpr int RetryMs = 500;

    static std::unique_ptr<Database> open(const ServerConfig &config, QString *error);
    ~Database();

    Engine engine() const { return m_engine; }

    /// Runs a statement with positional values; the query is positioned before its first row.
    QSqlQuery &run(const char *sql, const QVariantList &values = {});
    /// The same for a statement put together from named fragments (one per filter in use);
    /// each distinct text is prepared once per connection.
    QSqlQuery &runComposed(const QString &sql, const QVariantList &values);
    /// The one column of the first row, or an invalid QVariant when there is no row; a statement
    /// that gives more columns is a StorageError.
    QVariant scalar(const char *sql, const QVariantList &values = {});
    /// Runs `work` in one transaction; a StorageError rolls it back and goes on up.
    void transaction(const std::function<void()> &work);
    /// Runs `done` once what was written so far is committed: now outside a transaction, after
    /// the outermost commit inside one (not at all if it rolls back).
    void afterCommit(std::function<void()> done);
    /// SQLite's integrity_check or a PostgreSQL catalogue check; true when clean.
    bool integrityOk();
    /// Refreshes the planner's statistics where the engine does not do it by itself (SQLite),
    /// so that a filtered list takes its most selective index.
    void refreshStatistics();
    /// PostgreSQL: a bound on each statement of this connection, kept across reconnections.
    void setStatementTimeout(int ms);

private:
    Database(Engine engine, const QString &connection);
    bool migrate(QString *error);
    bool begin();
    void runOutermost(const std::function<void()> &work);
    QSqlQuery &execute(QSqlQuery &query, const QVariantList &values);
    QSqlQuery *prepare(const QString &sql);
    void setUpSession();
    void ensureConnected();
    void noteFailure();
    void noteIdleLoss();
    void reopen();
    void forgetStatements();

    Engine m_engine;
    QString m_connection;
    QSqlDatabase m_db;
    QHash<const char *, QSqlQuery *> m_prepared;
    QHash<QString, QSqlQuery *> m_composed;
    int m_transactionDepth = 0;
    int m_statementTimeoutMs = 0;
    bool m_lost = false; // PostgreSQL told that the connection is gone
    QElapsedTimer m_lastReopen;
    std::shared_ptr<WriteTurn> m_writeTurn; // SQLite: this process's writers of the file in turn
    std::vector<std::function<void()>> m_afterCommit;
};
