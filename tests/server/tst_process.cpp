// The server binary as a process: killed with SIGKILL while members write, every answered
// write survives; its first line gives the port; its log keeps no secrets.
#include "app/options.h"
#include "pgcluster.h"
#include "photoupload.h"
#include "processclient.h"
#include "rawclient.h"
#include "serverfixture.h"
#include "serverprocess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Runs the server binary as a child process, drives it over HTTP and checks what it leaves behind:
// stored data, output, log, helper process and exit code. The two tests that take engine rows
// share one path: they write under load, note a text once its answer has come, then start a second
// server on the same or restored data and look for the noted texts there. Stored texts may
// outnumber the noted ones, because a write can be kept although its answer never arrived. The
// settings test is the exception: it calls parseOptions directly and starts no server.
class ProcessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answeredWritesSurviveAKill_data() { ServerFixture::addEngineRows(); }
    void answeredWritesSurviveAKill();
    void backupUnderLoadKeepsEveryAnsweredWrite_data() { ServerFixture::addEngineRows(); }
    void backupUnderLoadKeepsEveryAnsweredWrite();
    void firstLineGivesThePort_data();
    void firstLineGivesThePort();
    void logsKeepNoSecrets_data();
    void logsKeepNoSecrets();
    void settingsFile_data();
    void settingsFile();
    void hashesRunInAHelperThatEndsWithTheServer();
    void usageAndRefusals_data();
    void usageAndRefusals();
};

namespace {

using ProcessClient::call;
using ProcessClient::send;
using ProcessClient::textsOf;
using ProcessClient::token;
using ProcessClient::Writers;

} // namespace

// Sends live messages and mails in turn, kills the server in the middle, starts another on the
// same data and reads everything back as Bob. At the end the database engine's own check goes over
// the stored data.
void ProcessTest::answeredWritesSurviveAKill()
{
    QFETCH(QString, engine);
    // Declared before both servers, so the folder outlives the first and the second finds its
    // data.
    QTemporaryDir data;
    QStringList args { u"--data"_s, data.path() };
    QString conninfo;
    if (engine == "postgres"_L1) {
        if (!PgCluster::available())
            QSKIP("PostgreSQL server binaries are not installed");
        QString error;
        PgCluster *pg = ServerFixture::cluster(&error);
        QVERIFY2(pg, qPrintable(error));
        // The same connection string serves the first server, the restarted one and the pg_amcheck
        // run at the end.
        conninfo = pg->createDatabase();
        args << u"--db"_s << u"postgres"_s << u"--pg"_s << conninfo;
    }
    QNetworkAccessManager network;
    // Kept apart because the two kinds are read back through different endpoints.
    QSet<QString> liveAnswered, mailAnswered;
    {
        ServerProcess server(args);
        QVERIFY(server.port() != 0);
        const QString anna = token(
            network, server.port(), u"insertioninscrits"_s, ProcessClient::signUpForm(u"Anna"_s));
        // Bob must exist before the first message is sent to him. His token is not kept, as he
        // signs in again after the restart.
        QVERIFY(!token(
            network, server.port(), u"insertioninscrits"_s, ProcessClient::signUpForm(u"Bob"_s))
                     .isEmpty());
        int sent = 0, answered = 0;
        QList<QNetworkReply *> inFlight;
        // Eight requests in flight at all times; the kill comes while some are unanswered.
        auto next = [&] {
            // The number is taken before sent goes up: the first text is "texte 0" and goes out
            // live, the second is "texte 1" and goes out as mail. Each text is unique, so it can
            // be looked up later.
            const QString text = u"texte %1"_s.arg(sent);
            const bool live = sent++ % 2 == 0;
            QNetworkReply *reply = live
                ? send(network, server.port(), u"areacontacter"_s,
                    { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, text } }, anna)
                : send(network, server.port(), u"envoimessage"_s,
                    { { u"pseudo"_s, u"Bob"_s }, { u"area"_s, text } }, anna);
            // The reply, text and kind are copied, since next() has returned by the time the
            // answer comes. The sets and counters are used by reference, so they must still exist
            // when the last handler runs.
            QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply, text, live] {
                // A reply cut off by the kill has no status, which reads as 0, so its text is not
                // noted.
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
                    (live ? liveAnswered : mailAnswered).insert(text);
                    ++answered;
                }
                inFlight.removeOne(reply);
                // A reply must not be deleted outright inside a handler of its own signal.
                reply->deleteLater();
            });
            inFlight.append(reply);
        };
        for (int i = 0; i < 8; ++i)
            next();
        // QTRY_VERIFY runs the event loop, which is what lets answers come in. next() is the last
        // call before the condition is tested again, so at least its request is still open when
        // the loop ends.
        while (answered < 120) {
            QTRY_VERIFY(inFlight.size() < 8);
            next();
        }
        server.kill();
        // CrashExit means the process ended by a signal. No orderly shutdown had a chance to save
        // anything.
        QCOMPARE_EQ(server.exitStatus(), QProcess::CrashExit);
        // The broken requests still have to finish, because their handlers use variables that end
        // with this block.
        QTRY_VERIFY(inFlight.isEmpty());
    }
    ServerProcess again(args);
    QVERIFY(again.port() != 0);
    const QString bob = token(network, again.port(), u"loginpseudo"_s,
        { { u"pseudo"_s, u"Bob"_s }, { u"passe"_s, u"secret1"_s } });
    // call() gives only the body. It is wrapped in a reply so that xmlTexts() can read it; the 200
    // is filled in, not measured.
    HttpReply live { 200, call(network, again.port(), u"messages"_s, {}, bob), {} };
    const QStringList liveTexts = live.xmlTexts(u"message"_s);
    const QSet<QString> liveStored(liveTexts.cbegin(), liveTexts.cend());
    // True when every noted text is stored. Further stored texts are allowed.
    QVERIFY(liveStored.contains(liveAnswered));
    QSet<QString> mailStored;
    const QJsonArray mails
        = QJsonDocument::fromJson(call(network, again.port(), u"recupmessage"_s, {}, bob)).array();
    // The list is used only for the indice of each mail; the text is then fetched mail by mail.
    for (const auto &mail : mails) {
        const Fields which { { u"indice"_s, mail.toObject().value(u"indice"_s).toString() } };
        mailStored.insert(QJsonDocument::fromJson(
            call(network, again.port(), u"liremessagebal/infomessage"_s, which, bob))
                              .object()
                              .value(u"message"_s)
                              .toString());
    }
    QVERIFY(mailStored.contains(mailAnswered));
    // Stopped first, so that the check below does not run beside a working server.
    again.stop();

    if (engine == "sqlite"_L1) {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"check"_s);
        db.setDatabaseName(QDir(data.path()).filePath(u"velunor.sqlite"_s));
        QVERIFY(db.open());
        QSqlQuery check(db);
        QVERIFY(check.exec(u"PRAGMA integrity_check"_s) && check.next());
        // integrity_check gives a single row "ok" for a sound database and describes the problems
        // otherwise, so the first row settles it.
        QCOMPARE_EQ(check.value(0).toString(), u"ok"_s);
    } else {
        const QString amcheck = QStandardPaths::findExecutable(
            u"pg_amcheck"_s, { u"/usr/lib/postgresql/15/bin"_s, u"/usr/bin"_s });
        if (amcheck.isEmpty())
            QSKIP("pg_amcheck is not installed");
        QStringList amArgs;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Turns the connection string into options, for instance dbname=t1 into --database=t1 and
        // user=u1 into --username=u1. The pairs are split at spaces, so no value may contain one.
        // The loop variable is a copy because replace() changes it.
        for (QString pair : conninfo.split(u' ')) {
            // The password file is handed over through the environment instead of an option.
            // mid(9) drops the nine characters of "passfile=".
            if (pair.startsWith(u"passfile="_s)) {
                environment.insert(u"PGPASSFILE"_s, pair.mid(9));
                continue;
            }
            amArgs << u"--"_s
                    + pair.replace(u"dbname="_s, u"database="_s)
                          .replace(u"user="_s, u"username="_s);
        }
        // pg_amcheck relies on the amcheck extension and passes over a database that lacks it.
        // This option installs it first.
        amArgs << u"--install-missing"_s;
        QProcess check;
        check.setProcessEnvironment(environment);
        check.start(amcheck, amArgs);
        QVERIFY(check.waitForFinished(60'000));
        QVERIFY2(
            check.exitCode() == 0, check.readAllStandardOutput() + check.readAllStandardError());
    }
}

namespace {

// PostgreSQL's own tool, run to its end.
QString runPgTool(const QString &name, const QStringList &args)
{
    // Given a list of folders, findExecutable looks only there and not in PATH.
    const QString program
        = QStandardPaths::findExecutable(name, { u"/usr/lib/postgresql/15/bin"_s, u"/usr/bin"_s });
    QProcess tool;
    tool.start(program, args);
    // A tool that is missing, takes more than two minutes or exits with an error gives its name
    // and error output. An empty string means success.
    if (!tool.waitForFinished(120'000) || tool.exitCode() != 0)
        return name + u": "_s + QString::fromLocal8Bit(tool.readAllStandardError());
    return {};
}

} // namespace

// Takes a backup while Writers keeps sending, restores it elsewhere and starts a server on the
// copy. Messages, mails, sign-ins and Anna's photo must all be there. With PostgreSQL the backup
// is a pg_dump and a copy of the photos; otherwise the server binary's own backup and restore
// commands are used.
void ProcessTest::backupUnderLoadKeepsEveryAnsweredWrite()
{
    QFETCH(QString, engine);
    QTemporaryDir data, copies;
    // filePath() only builds the names, so neither path exists yet.
    const QString backup = copies.filePath(u"backup"_s), restored = copies.filePath(u"data"_s);
    const QString binary = qEnvironmentVariable("VELUNOR_SERVER_BIN");
    QStringList args { u"--data"_s, data.path() }, restoredArgs { u"--data"_s, restored };
    PgCluster *pg = nullptr;
    QString conninfo;
    if (engine == "postgres"_L1) {
        if (!PgCluster::available())
            QSKIP("PostgreSQL server binaries are not installed");
        QString error;
        pg = ServerFixture::cluster(&error);
        QVERIFY2(pg, qPrintable(error));
        conninfo = pg->createDatabase();
        args << u"--db"_s << u"postgres"_s << u"--pg"_s << conninfo;
    }
    QNetworkAccessManager network;
    const QByteArray jpeg = picture("JPEG");
    Writers writers;
    QSet<QString> live, mail, members;
    {
        ServerProcess server(args);
        QVERIFY(server.port() != 0);
        // The port and Anna's token have to be in place before start().
        writers.port = server.port();
        writers.anna = token(
            network, server.port(), u"insertioninscrits"_s, ProcessClient::signUpForm(u"Anna"_s));
        // The readers receive the texts and are signed in again after the restore, so they must
        // exist before the writing starts.
        for (int i = 0; i < Writers::Readers; ++i) {
            QVERIFY(!token(network, server.port(), u"insertioninscrits"_s,
                ProcessClient::signUpForm(u"Lecteur%1"_s.arg(i)))
                         .isEmpty());
        }
        // Anna, the first member, is number 1.
        QCOMPARE_EQ(call(network, server.port(), u"envoi"_s, upload(u"1"_s, clientBase64(jpeg)),
                        writers.anna),
            "ok"_ba);
        writers.start(100);
        // Waits for 300 answered writes, so the backup meets a server that is already busy and
        // holds something to lose.
        QTRY_VERIFY_WITH_TIMEOUT(writers.live.size() + writers.mail.size() >= 300, 60'000);
        // What was answered before the backup began must all be in it.
        live = writers.live, mail = writers.mail, members = writers.members;
        const int sentBefore = writers.sent;
        QProcess run;
        if (pg) {
            run.start(QStandardPaths::findExecutable(
                          u"pg_dump"_s, { u"/usr/lib/postgresql/15/bin"_s, u"/usr/bin"_s }),
                { u"--format=custom"_s, u"--file="_s + backup, u"--dbname="_s + conninfo });
        } else {
            run.start(binary, { u"backup"_s, u"--data"_s, data.path(), backup });
        }
        // Polled instead of calling waitForFinished(), which would block this thread's event loop
        // and with it the writers' requests and answers.
        QTRY_VERIFY_WITH_TIMEOUT(run.state() == QProcess::NotRunning, 60'000);
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError());
        QVERIFY(writers.sent > sentBefore); // the writers went on during the backup
        // New requests stop first, then the open ones drain, so the server is not taken away under
        // them when the block ends.
        writers.running = false;
        QTRY_COMPARE_WITH_TIMEOUT(writers.inFlight, 0, 30'000);
    }
    // With an empty set the sign-in loop at the end would check nothing.
    QVERIFY(!members.isEmpty());
    if (pg) {
        const QString target = pg->createDatabase();
        // pg_restore goes on after an SQL error unless told to exit, and a partial restore could
        // then go unnoticed. Blocking is fine here, as the writers have finished.
        const QString failure = runPgTool(u"pg_restore"_s,
            { u"--no-owner"_s, u"--exit-on-error"_s, u"--dbname="_s + target, backup });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        restoredArgs << u"--db"_s << u"postgres"_s << u"--pg"_s << target;
        // The photos stay in the data folder, copied beside the dump.
        QVERIFY(QDir().mkpath(restored));
        QCOMPARE_EQ(
            QProcess::execute(u"cp"_s, { u"-a"_s, data.filePath(u"photos"_s), restored }), 0);
    } else {
        // The first restore aims at the folder that already holds the server's data and must be
        // refused. The second goes to a folder that does not exist yet and must work.
        QCOMPARE_NE(
            QProcess::execute(binary, { u"restore"_s, backup, u"--data"_s, data.path() }), 0);
        QCOMPARE_EQ(QProcess::execute(binary, { u"restore"_s, backup, u"--data"_s, restored }), 0);
    }
    ServerProcess again(restoredArgs);
    QVERIFY(again.port() != 0);
    QSet<QString> liveStored, mailStored;
    // The texts are spread over several readers, so the sets are complete only after all of them
    // have been read.
    for (int i = 0; i < Writers::Readers; ++i) {
        const auto [liveTexts, mailTexts] = textsOf(network, again.port(), u"Lecteur%1"_s.arg(i));
        liveStored += QSet<QString>(liveTexts.cbegin(), liveTexts.cend());
        mailStored += QSet<QString>(mailTexts.cbegin(), mailTexts.cend());
    }
    QVERIFY(liveStored.contains(live));
    QVERIFY(mailStored.contains(mail));
    const QString reader = token(network, again.port(), u"loginpseudo"_s,
        { { u"pseudo"_s, u"Lecteur0"_s }, { u"passe"_s, u"secret1"_s } });
    const QString address
        = QJsonDocument::fromJson(call(network, again.port(), u"voirprofil/recupprofil"_s,
                                      { { u"pseudo"_s, u"Anna"_s } }, reader))
              .object()
              .value(u"photoa"_s)
              .toString();
    // The first server has ended, so the picture can only come from the restored one.
    QNetworkReply *photo = network.get(QNetworkRequest(QUrl(address)));
    QTRY_VERIFY(photo->isFinished());
    // The deletion waits for the event loop, so the next line can still read the reply. Placed
    // before the comparison, it also takes effect when that fails and returns early.
    photo->deleteLater();
    QCOMPARE_EQ(QImage::fromData(photo->readAll()), QImage::fromData(jpeg));
    // Covers the members noted before the backup: account and password must both have come through
    // it.
    for (const QString &pseudo : std::as_const(members)) {
        QVERIFY2(!token(network, again.port(), u"loginpseudo"_s,
                     { { u"pseudo"_s, pseudo }, { u"passe"_s, u"secret1"_s } })
                      .isEmpty(),
            qPrintable(pseudo));
    }
}

void ProcessTest::firstLineGivesThePort_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("plain") << QStringList();
    QTest::newRow("demo") << QStringList { u"--demo"_s };
}

void ProcessTest::firstLineGivesThePort()
{
    QFETCH(QStringList, extra);
    QTemporaryDir data;
    ServerProcess server(QStringList { u"--data"_s, data.path() } + extra);
    QVERIFY(server.port() != 0); // parsed from a first line "listening on 127.0.0.1:<port>"
    QNetworkAccessManager network;
    // Sent without a token. The answer shows that a server really listens on the port taken from
    // the first line.
    const QByteArray version = call(network, server.port(), u"checkVersion"_s, {});
    QVERIFY(version.contains("<version>1.2.0</version>"));
}

void ProcessTest::logsKeepNoSecrets_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("plain") << u"plain"_s;
    QTest::newRow("json") << u"json"_s;
}

// Sends a password, a token, a message text and an idempotency key through the server, then
// searches its log for each. The same run checks that requests can still be traced by their id.
void ProcessTest::logsKeepNoSecrets()
{
    QFETCH(QString, format);
    QTemporaryDir data;
    ServerProcess server({ u"--data"_s, data.path(), u"--log-format"_s, format }, true);
    QVERIFY(server.port() != 0);
    QNetworkAccessManager network;
    Fields anna = ProcessClient::signUpForm(u"Anna"_s);
    // Replaced by position, which relies on signUpForm() putting the password second. The unusual
    // value makes a chance match in the log unlikely.
    anna[1].second = u"Zq9PassWord"_s;
    // This variable hides the helper function of the same name, hence the :: in front of the
    // calls.
    const QString token = ::token(network, server.port(), u"insertioninscrits"_s, anna);
    QVERIFY(!token.isEmpty());
    ::token(network, server.port(), u"insertioninscrits"_s, ProcessClient::signUpForm(u"Bob"_s));
    call(network, server.port(), u"loginpseudo"_s,
        { { u"pseudo"_s, u"Anna"_s }, { u"passe"_s, u"Zq9PassWord"_s } });
    call(network, server.port(), u"areacontacter"_s,
        { { u"pseudo"_s, u"Bob"_s }, { u"message"_s, u"texte-intime-42"_s } }, token);
    // The balancer's request id, to follow a request from its log to this one.
    QNetworkRequest traced(QUrl(u"http://127.0.0.1:%1/api/checkVersion"_s.arg(server.port())));
    traced.setRawHeader("X-Request-Id", "7F000001:A1B2_0042");
    QNetworkReply *reply = network.post(traced, QByteArray());
    QTRY_VERIFY(reply->isFinished());
    reply->deleteLater();
    // Without it, a digest of the idempotency key, never the key itself.
    const QByteArray key = "cle-0123456789-abcdef";
    QNetworkRequest keyed(QUrl(u"http://127.0.0.1:%1/api/checkVersion"_s.arg(server.port())));
    keyed.setRawHeader("Idempotency-Key", key);
    reply = network.post(keyed, QByteArray());
    QTRY_VERIFY(reply->isFinished());
    reply->deleteLater();
    // The first 16 of the 64 hexadecimal digits of the SHA-256, which stand for its first 8 bytes.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    // The log is read only after the process has stopped, so no line is still to come.
    server.stop();
    const QByteArray log = server.log();
    if (format == "json"_L1) {
        bool traceFound = false, digestFound = false;
        // Every line must be a JSON object by itself. Any other line parses to an empty object and
        // fails the checks on its time.
        for (const QByteArray &line : log.trimmed().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            QVERIFY2(
                QDateTime::fromString(entry["time"_L1].toString(), Qt::ISODateWithMs).timeSpec()
                    == Qt::UTC,
                line.constData());
            QVERIFY2(entry["time"_L1].toString().endsWith(u'Z'), line.constData());
            QVERIFY2(!entry["level"_L1].toString().isEmpty()
                    && !entry["category"_L1].toString().isEmpty()
                    && !entry["message"_L1].toString().isEmpty(),
                line.constData());
            // The id must stand in the entry for checkVersion itself, not just somewhere in the
            // log. Both flags, once true, stay true over the remaining lines.
            traceFound = traceFound
                || (entry["request_id"_L1] == u"7F000001:A1B2_0042"_s
                    && entry["message"_L1].toString().startsWith(u"checkVersion "_s));
            digestFound = digestFound || entry["request_id"_L1] == digest;
        }
        QVERIFY2(traceFound && digestFound, log.constData());
    }
    // Shows that the requests were logged at all; without this, an empty log would pass the search
    // for secrets. Anna signed up first and is member 1.
    QVERIFY(log.contains("areacontacter member=1 status=200"));
    QVERIFY(log.contains("loginpseudo"));
    for (const QByteArray &secret :
        { QByteArray("Zq9PassWord"), token.toLatin1(), QByteArray("texte-intime-42"), key })
        QVERIFY2(!log.contains(secret), log.constData());
}

void ProcessTest::hashesRunInAHelperThatEndsWithTheServer()
{
    QTemporaryDir data;
    ServerProcess server({ u"--data"_s, data.path() });
    QVERIFY(server.port() != 0);
    // Linux lists the children started by the main thread here, as process ids separated by
    // spaces. The single arg() fills both places of %1.
    QFile children(u"/proc/%1/task/%1/children"_s.arg(server.pid()));
    QVERIFY(children.open(QIODevice::ReadOnly));
    // An empty list gives 0, which the next check refuses.
    const qint64 helper = children.readAll().trimmed().split(' ').value(0).toLongLong();
    QVERIFY(helper > 0);
    // Registration hashes there; a sign-in checks there, both ways.
    QNetworkAccessManager network;
    QVERIFY(!token(
        network, server.port(), u"insertioninscrits"_s, ProcessClient::signUpForm(u"Chloe"_s))
                 .isEmpty());
    const Fields right { { u"pseudo"_s, u"Chloe"_s }, { u"passe"_s, u"secret1"_s } };
    const Fields wrong { { u"pseudo"_s, u"Chloe"_s }, { u"passe"_s, u"secret2"_s } };
    QVERIFY(!token(network, server.port(), u"loginpseudo"_s, right).isEmpty());
    // The exact body is compared, so a wrong password must get this refusal and nothing more.
    QCOMPARE(call(network, server.port(), u"loginpseudo"_s, wrong), R"({"valider":0})"_ba);
    // Killed, not stopped: the server cannot tell the helper to end, so the helper has to notice
    // by itself.
    server.kill();
    // Gone, or a zombie left for whoever adopted it.
    const auto ended = [helper] {
        QFile stat(u"/proc/%1/stat"_s.arg(helper));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = stat.readAll();
        // The state letter follows the process name, as in "123 (name) Z". The name may itself
        // hold spaces or brackets, so the last closing bracket is searched for and two characters
        // are skipped.
        return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 5000);
}

// Each row is a settings file with its permission bits, further command line arguments, and either
// a part of the expected refusal or the values expected in the result.
void ProcessTest::settingsFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("error"); // a part of the refusal; empty: taken
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QByteArray>("smtpPassword");
    const QByteArray base = "data=/srv/velunor\nlatest-version=9.9.9\nquiet=true\n";
    // Without a secret inside, a file that everyone may read is accepted.
    QTest::newRow("from the file")
        << base << 0644 << QStringList() << QString() << u"9.9.9"_s << QByteArray();
    QTest::newRow("command line wins")
        << base << 0644 << QStringList { u"--latest-version"_s, u"3.0.0"_s } << QString()
        << u"3.0.0"_s << QByteArray();
    QTest::newRow("secret, owner only")
        << base + "smtp-password=s3cret\n"
        << 0600 << QStringList() << QString() << u"9.9.9"_s << QByteArray("s3cret");
    // The same contents as in the row before. Only the read bit for the group turns it into a
    // refusal.
    QTest::newRow("secret, group may read")
        << base + "smtp-password=s3cret\n"
        << 0640 << QStringList() << u"readable by others"_s << QString() << QByteArray();
    // A password inside the connection string counts as a secret too, and a read bit for others is
    // enough to refuse the file.
    QTest::newRow("pg password, others may read")
        << base + "pg=\"host=db password=p\"\n"
        << 0604 << QStringList() << u"readable by others"_s << QString() << QByteArray();
    QTest::newRow("unknown key") << base + "colour=blue\n"
                                 << 0644 << QStringList() << u"colour"_s << QString()
                                 << QByteArray();
    // A value from the file is checked like one from the command line, and the refusal names the
    // option in its command line form.
    QTest::newRow("values checked")
        << base + "port=99999\n"
        << 0644 << QStringList() << u"--port"_s << QString() << QByteArray();
    QTest::newRow("drain times checked")
        << base + "drain-timeout-ms=-1\n"
        << 0644 << QStringList() << u"--drain-timeout-ms"_s << QString() << QByteArray();
}

void ProcessTest::settingsFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, mode);
    QFETCH(QStringList, command);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"velunor.ini"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
    // Closing writes out the buffered contents before parseOptions reads the file by its path.
    file.close();
    // The bits are set explicitly, because those of a newly created file depend on the umask.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    QString refusal;
    // The first entry stands for the program name, as in argv. Only the options are parsed, so
    // /srv/velunor need not exist.
    const auto config = parseOptions(
        QStringList { u"velunor-server"_s, u"--config"_s, path } + command, &refusal);
    // A refused row must give no configuration at all, so the remaining columns do not apply to
    // it.
    if (!error.isEmpty()) {
        QVERIFY(!config);
        QVERIFY2(refusal.contains(error), qPrintable(refusal));
        return;
    }
    QVERIFY2(config, qPrintable(refusal));
    QCOMPARE_EQ(config->dataDir, u"/srv/velunor"_s);
    QTEST(config->latestVersion, "latest");
    // The setting is turned round: quiet=true in the file must switch request logging off.
    QVERIFY(!config->logRequests);
    QTEST(config->smtpPassword, "smtpPassword");
}

void ProcessTest::usageAndRefusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usageOnStdout");
    QTest::newRow("help") << QStringList { u"--help"_s } << 0 << true;
    QTest::newRow("unknown option") << QStringList { u"--no-such-option"_s } << 2 << false;
}

// Asked-for usage is an answer a script may read; a wrong command line is a failure.
void ProcessTest::usageAndRefusals()
{
    QFETCH(QStringList, arguments);
    QProcess run;
    run.start(qEnvironmentVariable("VELUNOR_SERVER_BIN"), arguments);
    QVERIFY(run.waitForFinished(30'000));
    QTEST(run.exitCode(), "exitCode");
    const QByteArray out = run.readAllStandardOutput();
    const QByteArray err = run.readAllStandardError();
    QFETCH(bool, usageOnStdout);
    // The --tls-cert option serves as the mark of the usage text. One flag decides both checks:
    // for --help the text is on standard output and the error output is empty; for a wrong option
    // it is missing there and the error output says something.
    QCOMPARE_EQ(out.contains("--tls-cert"), usageOnStdout);
    QCOMPARE_EQ(err.isEmpty(), usageOnStdout);
}

QTEST_GUILESS_MAIN(ProcessTest)
#include "tst_process.moc"
