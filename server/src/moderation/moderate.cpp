/*
 * Runs one moderation command against the service's database and returns its exit code: 0 when
 * done, 1 when the target is not found or storage fails, 2 for a wrong call. moderate() checks the
 * arguments, prepares the optional Redis endpoint, opens the database and passes it to the
 * function for the command. Reading commands print to standard output; suspend also tells the
 * running servers, through the callback that revoker builds, which sessions have ended.
 */
#include "moderate.h"

#include "auth/tokens.h"
#include "core/config.h"
#include "core/secretfile.h"
#include "domain/members.h"
#include "live/redislink.h"
#include "live/redislivestate.h"
#include "storage/columns.h"
#include "storage/database.h"
#include "storage/sql.h"
#include "storage/sql_account.h"
#include "storage/sql_safety.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the status number stored with a report, so the order matters; show() prints an empty
// name for a number outside it.
const QStringList statusNames { u"ouvert"_s, u"classe"_s, u"suspendu"_s };

// Seconds since the epoch, written in UTC whatever the machine's time zone: 0 gives
// 1970-01-01T00:00:00Z.
QString when(qint64 at)
{
    return QDateTime::fromSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODate);
}

int list(Database &db, QTextStream &out)
{
    QSqlQuery &rows = db.run(Sql::openReports);
    // Column positions are looked up by name once, before the loop, instead of for each row.
    const Columns columns(rows);
    const int id = columns[u"id"_s], at = columns[u"created_at"_s],
              reporter = columns[u"reporter"_s], reported = columns[u"reported"_s],
              reason = columns[u"reason"_s], entryCount = columns[u"entries"_s];
    while (rows.next()) {
        out << rows.value(id).toLongLong() << '\t' << when(rows.value(at).toLongLong()) << '\t'
            << rows.value(reporter).toString() << " -> " << rows.value(reported).toString() << '\t'
            << rows.value(reason).toString();
        // The count includes the entry whose reason is already on the line: 3 entries print "+2
        // more", a single one nothing.
        if (const qint64 more = rows.value(entryCount).toLongLong() - 1; more > 0)
            out << "\t+" << more << " more";
        out << '\n';
    }
    // Releases the result set, since run() returns a reference to a query that it does not hand
    // over.
    rows.finish();
    return 0;
}

// Each reason and comment of the report in the order given, with its time and evidence.
void entries(Database &db, QTextStream &out, qint64 id)
{
    QSqlQuery &rows = db.run(Sql::reportEntries, { id });
    const Columns columns(rows);
    const int at = columns[u"created_at"_s], reason = columns[u"reason"_s],
              body = columns[u"body"_s], evidence = columns[u"evidence"_s];
    while (rows.next()) {
        out << "at: " << when(rows.value(at).toLongLong())
            << "\nreason: " << rows.value(reason).toString()
            << "\ntext: " << rows.value(body).toString()
            << "\nevidence: " << rows.value(evidence).toString() << '\n';
    }
    rows.finish();
}

int show(Database &db, QTextStream &out, qint64 id)
{
    QSqlQuery &row = db.run(Sql::reportById, { id });
    // Nothing has been printed yet, so an unknown number gives this message alone and exit code 1.
    if (!row.next()) {
        out << "no report " << id << '\n';
        return 1;
    }
    const Columns columns(row);
    const int status = row.value(columns[u"status"_s]).toInt();
    out << "report " << id << " (" << statusNames.value(status) << ")\n"
        << "from: " << row.value(columns[u"reporter"_s]).toString()
        << "\nabout: " << row.value(columns[u"reported"_s]).toString() << '\n';
    // The header's query is done with before entries() runs another on the same database.
    row.finish();
    entries(db, out, id);
    return 0;
}

// The reports about deleted members, each with its entries, kept until their retention ends.
int kept(Database &db, QTextStream &out)
{
    QSqlQuery &rows = db.run(Sql::keptReports);
    while (rows.next()) {
        // Empty when the report no longer names a reporter; it is then shown as "(deleted)" below.
        const QString reporter = rows.value(u"reporter"_s).toString();
        out << "kept " << rows.value(u"id"_s).toLongLong() << " ("
            << when(rows.value(u"created_at"_s).toLongLong()) << ", kept until "
            << when(rows.value(u"keep_until"_s).toLongLong())
            << ")\nfrom: " << (reporter.isEmpty() ? u"(deleted)"_s : reporter)
            << "\nabout: " << rows.value(u"reported_pseudo"_s).toString() << " (deleted)\n";
        // The entries come as one JSON array in a text column, not as rows. Text that does not
        // parse gives an empty array, and the report then prints without entries.
        const QJsonArray entries
            = QJsonDocument::fromJson(rows.value(u"entries"_s).toString().toUtf8()).array();
        for (const QJsonValue entry : entries) {
            const QJsonObject e = entry.toObject();
            out << "at: " << when(e.value(u"created_at"_s).toInteger())
                << "\nreason: " << e.value(u"reason"_s).toString()
                << "\ntext: " << e.value(u"body"_s).toString()
                << "\nevidence: " << e.value(u"evidence"_s).toString() << '\n';
        }
    }
    rows.finish();
    return 0;
}

using Revoke = std::function<void(const QByteArray &digest)>;

/// `revoke` tells the running servers of each of his sessions, when they share a Redis.
int suspend(Database &db, QTextStream &out, const QString &pseudo, const Revoke &revoke)
{
    // The look-up goes through Members::pseudoKey, not the text as typed. An invalid result means
    // that no member matched, and nothing has been changed.
    const QVariant id = db.scalar(Sql::memberIdByPseudo, { Members::pseudoKey(pseudo) });
    if (!id.isValid()) {
        out << "no member " << pseudo << '\n';
        return 1;
    }
    // Declared outside the transaction because the digests are needed after it, once their rows
    // are gone.
    QList<QByteArray> sessions;
    db.transaction([&] {
        sessions.clear(); // a transaction may run again
        // The digests must be read before deleteSessionsOf removes the rows that hold them.
        QSqlQuery &rows = db.run(Sql::sessionsOf, { id });
        const int digest = Columns(rows)[u"token_hash"_s];
        while (rows.next())
            sessions.append(rows.value(digest).toString().toLatin1());
        rows.finish();
        // Suspending, ending the sessions and closing the reports share one transaction, so that
        // no member is left suspended with sessions still stored.
        db.run(Sql::suspendMember, { id });
        db.run(Sql::deleteSessionsOf, { id });
        db.run(Sql::closeReportsOf, { id });
    });
    // Done only after the transaction, so that one that throws revokes nothing on the running
    // servers. Without Redis the function is empty, and calling it would throw.
    if (revoke) {
        for (const QByteArray &digest : std::as_const(sessions))
            revoke(digest);
    }
    out << "suspended " << pseudo << '\n';
    return 0;
}

/// Revocations published to the servers that share the Redis at `endpoint`; none without one.
Revoke revoker(const std::optional<RedisEndpoint> &endpoint, const QByteArray &prefix)
{
    if (!endpoint)
        return {};
    // Shared because std::function needs a callable it can copy: the copies use one link, which
    // lives as long as the last of them.
    auto link = std::make_shared<RedisLink>(*endpoint);
    return [link, prefix](const QByteArray &digest) {
        // The current time is in milliseconds, so the token lifetime, kept in seconds, is
        // multiplied by 1000 to match.
        RedisLiveState::revokeIn(*link, prefix, digest, QDateTime::currentMSecsSinceEpoch(),
            Tokens::LifetimeSeconds * 1000);
    };
}

int dismiss(Database &db, QTextStream &out, qint64 id)
{
    // The statement reports how many rows it changed; 0 means that there was no open report with
    // this number.
    if (db.run(Sql::dismissReport, { id }).numRowsAffected() == 0) {
        out << "no open report " << id << '\n';
        return 1;
    }
    out << "dismissed " << id << '\n';
    return 0;
}

} // namespace

int moderate(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"velunor moderation: reports and suspensions"_s);
    const QCommandLineOption data(u"data"_s, u"Data folder."_s, u"folder"_s);
    const QCommandLineOption engine(
        u"db"_s, u"Storage engine: sqlite or postgres."_s, u"engine"_s, u"sqlite"_s);
    const QCommandLineOption pg(u"pg"_s, u"PostgreSQL connection."_s, u"conninfo"_s);
    const QCommandLineOption redis(u"redis"_s,
        u"Redis host:port of the running servers, which a suspension tells at once."_s,
        u"address"_s);
    const QCommandLineOption redisPrefix(
        u"redis-prefix"_s, u"Prefix of the service's Redis keys."_s, u"prefix"_s, u"velunor:"_s);
    const QCommandLineOption redisUser(u"redis-user"_s, u"Redis user (ACL)."_s, u"name"_s);
    const QCommandLineOption redisPasswordFile(u"redis-password-file"_s,
        u"File whose first line is the Redis password (readable by its owner only)."_s, u"file"_s);
    parser.addOptions({ data, engine, pg, redis, redisPrefix, redisUser, redisPasswordFile });
    // Buffered: what the commands write reaches standard output at the latest when this stream is
    // destroyed on return.
    QTextStream out(stdout);
    const QStringList commands { u"list"_s, u"show"_s, u"suspend"_s, u"dismiss"_s, u"kept"_s };
    // parse() takes the first string for the program's name and skips it, so one is put in front
    // of the arguments.
    const bool parsed = parser.parse(QStringList { u"moderate"_s } + arguments);
    const QStringList rest = parser.positionalArguments();
    // show, suspend and dismiss take one argument, list and kept none. An unknown word also gives
    // true here, but the check below refuses it.
    const bool wantsArgument = !rest.isEmpty() && rest[0] != "list"_L1 && rest[0] != "kept"_L1;
    // The order matters: rest.isEmpty() is tested before rest[0] is read. "show 12" has two words
    // and passes, "show" or "list 12" do not.
    if (!parsed || parser.value(data).isEmpty() || rest.isEmpty() || !commands.contains(rest[0])
        || rest.size() != (wantsArgument ? 2 : 1)
        || (parser.value(engine) != "sqlite"_L1 && parser.value(engine) != "postgres"_L1)) {
        std::fprintf(stderr,
            "usage: velunor-server moderate --data DIR [--db sqlite|postgres] [--pg CONNINFO] "
            "[--redis HOST:PORT [--redis-prefix P] [--redis-user U --redis-password-file F]] "
            "list|show N|suspend PSEUDO|dismiss N|kept\n");
        return 2;
    }
    std::optional<RedisEndpoint> endpoint;
    if (parser.isSet(redis)) {
        // No password file means an empty password, which is accepted; only a file that secretFrom
        // turns down leaves this without a value.
        const auto password = parser.isSet(redisPasswordFile)
            ? secretFrom(parser.value(redisPasswordFile))
            : std::optional(QByteArray());
        if (!password) {
            std::fprintf(stderr,
                "velunor-server: --redis-password-file wants a file readable by its owner only\n");
            return 2;
        }
        endpoint = RedisEndpoint::parse(
            parser.value(redis), parser.value(redisUser).toUtf8(), *password);
    }
    // Only the storage settings come from the command line; the other fields keep their defaults.
    ServerConfig config;
    config.dataDir = parser.value(data);
    config.engine = parser.value(engine);
    config.pgConnInfo = parser.value(pg);
    QString error;
    const auto db = Database::open(config, &error);
    if (!db) {
        std::fprintf(stderr, "velunor-server: %s\n", qPrintable(error));
        return 1;
    }
    // Converted before the command is known. For suspend the result is ignored, so a pseudonym
    // need not be a number, and one made of digits still works as a name.
    bool numberOk = false;
    const qint64 number = wantsArgument ? rest[1].toLongLong(&numberOk) : 0;
    try {
        if (rest[0] == "list"_L1)
            return list(*db, out);
        if (rest[0] == "kept"_L1)
            return kept(*db, out);
        if (rest[0] == "suspend"_L1) {
            // The link to Redis is made here alone, so the other commands do not open one even
            // when --redis is given.
            return suspend(
                *db, out, rest[1], revoker(endpoint, parser.value(redisPrefix).toUtf8()));
        }
        // Only show and dismiss get this far, and both need a number: "show abc" ends here with 2
        // before any query. The test must stay after suspend, whose argument is a name.
        if (!numberOk)
            return 2;
        return rest[0] == "show"_L1 ? show(*db, out, number) : dismiss(*db, out, number);
    } catch (const StorageError &e) {
        // Storage errors from any of the commands end up here, as a message on standard error and
        // exit code 1.
        std::fprintf(stderr, "velunor-server: %s\n", e.what());
        return 1;
    }
}
