// What the service holds about a member: the deletion of his account erases all of it from the
// storage, the photo folder and Redis (but the reports about him, kept for moderation).
#include "accountstory.h"
#include "pgcluster.h"
#include "serverfixture.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <zip.h>

using namespace Qt::StringLiterals;

// Each test runs on both engines. Most of them let AccountStory play out a history between
// Zoeline, Bob and others, then compare what the storage, Redis, the photo files or the server's
// answers show before and after her account is deleted. The checks made beforehand matter as much
// as those after: a search that finds nothing proves something only if it found her earlier.
class AccountDataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deletionErasesEveryTrace_data() { ServerFixture::addEngineRows(); }
    void deletionErasesEveryTrace();
    void deletedMemberLeavesEveryList_data() { ServerFixture::addEngineRows(); }
    void deletedMemberLeavesEveryList();
    void pseudonymHeldThirtyDays_data() { ServerFixture::addEngineRows(); }
    void pseudonymHeldThirtyDays();
    void keptReportsEndWithTheirRetention_data() { ServerFixture::addEngineRows(); }
    void keptReportsEndWithTheirRetention();
    void deletionEndsHerStreams_data() { ServerFixture::addEngineRows(); }
    void deletionEndsHerStreams();
    void failedDeletionLeavesTheAccountWhole_data() { ServerFixture::addEngineRows(); }
    void failedDeletionLeavesTheAccountWhole();
    void exportHoldsEveryKindOnceAnHour_data() { ServerFixture::addEngineRows(); }
    void exportHoldsEveryKindOnceAnHour();
};

namespace {

const QString Zoeline = QString::fromLatin1(AccountStory::Pseudo);
// Copies Zoeline, so it must stay below it: objects in one source file are initialised in the
// order they are defined.
const QStringList ZoeTexts { Zoeline, QString::fromLatin1(AccountStory::Mail) };

HttpReply deleteAccount(ServerFixture &server, const QString &token, const QString &password)
{
    return server.post(u"supprimercompte"_s, { { u"passe"_s, password } }, token);
}

// Unlike signUp(), this hands back the whole reply, so that a refusal can be examined too.
HttpReply registration(ServerFixture &server, const QString &pseudo)
{
    return server.post(u"insertioninscrits"_s,
        { { u"pseudo"_s, pseudo }, { u"passe"_s, u"autre22"_s }, { u"genre"_s, u"1"_s },
            { u"cherche"_s, u"2"_s }, { u"annee"_s, u"1990"_s }, { u"codepostal"_s, u"35000"_s },
            { u"ville"_s, u"Rennes"_s } });
}

/// The media gate's answer when a running stream is checked again, as nginx-rtmp asks.
int streamCheck(
    ServerFixture &server, const QByteArray &call, const QByteArray &name, const QString &token)
{
    QNetworkAccessManager network;
    // The media gate lies outside /api/, so the fixture's post() cannot reach it, and the token
    // travels as a form field instead of an Authorization header.
    QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/media/update"_s.arg(server.port())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-www-form-urlencoded"_s);
    const QByteArray form = "app=mivra/enregistrements&flashver=&swfurl="
                            "&tcurl=rtmp://127.0.0.1:1935/mivra/enregistrements&pageurl="
                            "&addr=127.0.0.1&clientid=1&call="
        + call + "&time=3&timestamp=2933&name=" + name + "&token=" + token.toLatin1();
    return ServerFixture::wait(network.post(request, form)).status;
}

/// The archive's files by name.
QMap<QString, QByteArray> unzipped(const QByteArray &bytes)
{
    QMap<QString, QByteArray> files;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads straight from bytes, which must stay
    // alive until zip_close().
    zip_source_t *source
        = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        // The archive takes ownership of the source only when opening succeeds, so on failure it
        // is released here; a null source is accepted. The empty map then makes the caller's
        // content checks fail.
        zip_source_free(source);
        return files;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        // The size comes from the archive's own entry, and the read below fills the buffer, so
        // there is no need to clear it first.
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        files.insert(QString::fromUtf8(stat.name), content);
    }
    zip_close(zip);
    return files;
}

} // namespace

void AccountDataTest::deletionErasesEveryTrace()
{
    VELUNOR_FIXTURE(server);
    AccountStory story(server);
    QString failure;
    QVERIFY2(story.play(&failure), qPrintable(failure));
    // The scans look for her in two ways: by this number, for columns that refer to her, and by
    // ZoeTexts, for her pseudonym and mail address.
    const qint64 zoe = story.zoeNumber.toLongLong();
    // The scans see her before: they can fail.
    const bool redis = !server.config().redisAddress.isEmpty();
    QStringList expected { u"members.pseudo"_s, u"members.mail"_s, u"mails.sender_id"_s,
        u"live_messages.recipient_id"_s, u"interests.visitor_id"_s, u"room_messages.member_id"_s,
        u"blocks.blocker_id"_s, u"reports.reported_id"_s, u"sessions.member_id"_s,
        u"photos.member_id"_s };
    // With Redis configured these two kinds are not kept in the tables, so the table scan is
    // expected to find them only without it.
    if (!redis)
        expected << u"duo_lines.body"_s << u"room_watch.watched_id"_s; // else in Redis
    const QStringList before = Traces::inTables(server, zoe, ZoeTexts);
    for (const QString &column : std::as_const(expected))
        QVERIFY2(before.contains(column), qPrintable(column));
    // The size checks also guard the calls to first() below, which need a non-empty list.
    QCOMPARE_EQ(story.zoePhotos.size(), 1);
    QCOMPARE_EQ(story.bobPhotos.size(), 1);
    // Works both ways: with Redis the scan must find something, without it nothing.
    QCOMPARE_EQ(Traces::inRedis(server, zoe, ZoeTexts).isEmpty(), !redis);

    // A wrong password must be refused and leave her row in place; only the second call, with the
    // right one, deletes.
    QCOMPARE_EQ(deleteAccount(server, story.zoe, u"oublie1"_s).object(),
        QJsonObject({ { u"ok"_s, 0 }, { u"erreur"_s, u"passe"_s } }));
    QVERIFY(Traces::inTables(server, zoe, ZoeTexts).contains(u"members.pseudo"_s));
    QCOMPARE_EQ(
        deleteAccount(server, story.zoe, u"secret1"_s).object(), QJsonObject({ { u"ok"_s, 1 } }));

    // The lists are compared whole, so a trace in any other scanned column fails the test, and so
    // does the loss of the kept report.
    QCOMPARE_EQ(Traces::inTables(server, zoe, ZoeTexts),
        QStringList({ u"kept_reports.reported_id"_s, u"kept_reports.reported_pseudo"_s }));
    QCOMPARE_EQ(Traces::inRedis(server, zoe, ZoeTexts), QStringList());
    QVERIFY(!QFile::exists(story.zoePhotos.first()));
    // Bob's photo shows that the removal is limited to her files.
    QVERIFY(QFile::exists(story.bobPhotos.first()));
    // Her token went with her account, and her password signs in no more.
    QCOMPARE_EQ(server.post(u"bloques"_s, {}, story.zoe).status, 401);
    QCOMPARE_EQ(
        server.post(u"loginpseudo"_s, { { u"pseudo"_s, Zoeline }, { u"passe"_s, u"secret1"_s } })
            .object()
            .value(u"valider"_s),
        QJsonValue(0));
}

void AccountDataTest::deletedMemberLeavesEveryList()
{
    VELUNOR_FIXTURE(server);
    AccountStory story(server);
    QString failure;
    QVERIFY2(story.play(&failure), qPrintable(failure));
    struct View {
        const char *path;
        Fields fields;
    };
    // Each entry is a request made as Bob whose answer might name her. The pseudonym search
    // appears twice: with "oeli", a fragment from the middle of Zoeline, and with an empty text.
    const QList<View> views {
        { "dialoguedirect", {} },
        { "messages", {} },
        { "recupmessage", {} },
        { "nombremessagesbal", {} },
        { "coupdefoudre", {} },
        { "recuperationpseudo", {} },
        { "recuperationmessages", {} },
        { "quelpseudomematte", {} },
        { "inscrits", { { u"page"_s, u"1"_s } } },
        { "recuppseudo", { { u"pseudo"_s, u"oeli"_s } } },
        { "recuppseudo", { { u"pseudo"_s, QString() } } },
        { "conversationduo", { { u"partenaire"_s, Zoeline } } },
    };
    // Looks for her pseudonym anywhere in the raw body, so it works for every answer format
    // without parsing.
    const auto shown = [&](const View &view) {
        server.post(u"deconnexion"_s, {}, story.zoe); // keeps her present while she is
        const HttpReply reply = server.post(QString::fromLatin1(view.path), view.fields, story.bob);
        return reply.body.contains(Zoeline.toUtf8());
    };
    QStringList before;
    for (const View &view : views) {
        if (shown(view))
            before << QString::fromLatin1(view.path);
    }
    // Ten of the twelve are enough because not every answer carries names: nombremessagesbal
    // returns just a count, as the next check shows. Without this minimum, the empty list after
    // the deletion could pass with views that never showed her.
    QVERIFY2(before.size() >= 10, qPrintable(before.join(u' ')));
    QCOMPARE_EQ(server.post(u"nombremessagesbal"_s, {}, story.bob).object(),
        QJsonObject({ { u"nbremessages"_s, 1 } }));
    QCOMPARE_EQ(deleteAccount(server, story.zoe, u"secret1"_s).status, 200);
    QStringList after;
    for (const View &view : views) {
        if (shown(view))
            after << QString::fromLatin1(view.path);
    }
    QCOMPARE_EQ(after, QStringList());
    QCOMPARE_EQ(
        server.post(u"voirprofil/recupprofil"_s, { { u"pseudo"_s, Zoeline } }, story.bob).status,
        404);
    // Her mail was all he had.
    QCOMPARE_EQ(server.post(u"nombremessagesbal"_s, {}, story.bob).object(),
        QJsonObject({ { u"nbremessages"_s, 0 } }));
}

void AccountDataTest::pseudonymHeldThirtyDays()
{
    VELUNOR_FIXTURE(server);
    const QString zoe = server.signUp(Zoeline, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    QCOMPARE_EQ(deleteAccount(server, zoe, u"secret1"_s).status, 200);
    // The second spelling differs only in case, so a held pseudonym must be matched without regard
    // to it.
    for (const QString &pseudo : { Zoeline, u"ZOELINE"_s }) {
        // The whole object is compared: rows at 1 with no token beside it means the registration
        // was refused.
        QCOMPARE_EQ(registration(server, pseudo).object(), QJsonObject({ { u"rows"_s, 1 } }));
    }
    // Nor may a member take it by renaming himself.
    Fields rename { { u"pseudo"_s, Zoeline }, { u"ville"_s, u"Rennes"_s },
        { u"codepostal"_s, u"35000"_s } };
    // The reply still carries Bob's old pseudonym, which is how the refused change shows.
    QCOMPARE_EQ(server.post(u"modifprofil"_s, rename, bob).object().value(u"pseudo"_s),
        QJsonValue(u"Bob"_s));
    // One day past the thirty. LL is needed because 31 days are 2,678,400,000 ms, more than a
    // 32-bit int can hold.
    server.clock.advance(31LL * 24 * 3600 * 1000);
    QVERIFY(!registration(server, Zoeline).object().value(u"token"_s).toString().isEmpty());
}

void AccountDataTest::keptReportsEndWithTheirRetention()
{
    VELUNOR_FIXTURE(server);
    AccountStory story(server);
    QString failure;
    QVERIFY2(story.play(&failure), qPrintable(failure));
    QCOMPARE_EQ(deleteAccount(server, story.zoe, u"secret1"_s).status, 200);
    const auto kept
        = [&] { return server.db().scalar("SELECT count(*) FROM kept_reports").toInt(); };
    // The fixture's database is fresh, so the single row is the report about her from the story.
    QCOMPARE_EQ(kept(), 1);
    // The evidence stays with the report: what she wrote to Bob.
    QVERIFY(server.db()
                .scalar("SELECT evidence FROM kept_reports")
                .toString()
                .contains(u"une lettre pour Bob"_s));
    // Moderation reads it, the reporter and her pseudonym with each entry's evidence.
    const ServerConfig c = server.config();
    // The command runs as a process of its own and must open the very storage the server is using,
    // so the folder, the engine and, for PostgreSQL, the connection string are taken from the
    // fixture's configuration.
    QStringList args { u"moderate"_s, u"--data"_s, c.dataDir, u"--db"_s, c.engine };
    if (!c.pgConnInfo.isEmpty())
        args << u"--pg"_s << c.pgConnInfo;
    QProcess moderate;
    moderate.start(qEnvironmentVariable("VELUNOR_SERVER_BIN"), args << u"kept"_s);
    QVERIFY(moderate.waitForFinished(30000));
    QCOMPARE_EQ(moderate.exitCode(), 0);
    const QByteArray shown = moderate.readAllStandardOutput();
    // The reporter and the reason must still be readable after the deletion, with her pseudonym
    // marked as deleted.
    for (const char *text : { "from: Bob\n", "about: Zoeline (deleted)\n", "reason: harcelement\n",
             "text: elle m'ecrit sans cesse\n", "une lettre pour Bob" })
        QVERIFY2(shown.contains(text), shown.constData());
    server.clock.advance(364LL * 24 * 3600 * 1000);
    // The manual clock moves the date but not real time, so the test truly waits here. Otherwise
    // the row might still be there merely because no sweep had run yet.
    QTest::qWait(2500); // a sweep of the server
    QCOMPARE_EQ(kept(), 1);
    // Now 366 days after the deletion. The row survives at 364 and is gone here, so the test pins
    // the end of the retention between those two points.
    server.clock.advance(2LL * 24 * 3600 * 1000);
    QTRY_COMPARE_WITH_TIMEOUT(kept(), 0, 5000);
}

void AccountDataTest::deletionEndsHerStreams()
{
    VELUNOR_FIXTURE(server);
    const QString zoe = server.signUp(Zoeline, u"2"_s);
    server.signUp(u"Bob"_s);
    // She publishes one stream and watches another. Both checks pass first, so the 403 answers
    // below come from the deletion and not from a malformed form.
    QCOMPARE_EQ(streamCheck(server, "update_publish", "Zoeline", zoe), 204);
    QCOMPARE_EQ(streamCheck(server, "update_play", "Bob", zoe), 204);
    QCOMPARE_EQ(deleteAccount(server, zoe, u"secret1"_s).status, 200);
    QCOMPARE_EQ(streamCheck(server, "update_publish", "Zoeline", zoe), 403);
    QCOMPARE_EQ(streamCheck(server, "update_play", "Bob", zoe), 403);
}

void AccountDataTest::failedDeletionLeavesTheAccountWhole()
{
    VELUNOR_FIXTURE(server);
    AccountStory story(server);
    QString failure;
    QVERIFY2(story.play(&failure), qPrintable(failure));
    const qint64 zoe = story.zoeNumber.toLongLong();
    // Recorded before the trigger is installed and the deletion tried, as the state that must be
    // found again afterwards.
    const QStringList tables = Traces::inTables(server, zoe, ZoeTexts);
    const QStringList redis = Traces::inRedis(server, zoe, ZoeTexts);
    // The last statement of the deletion fails.
    Database &db = server.db();
    // Each engine needs its own way to refuse: SQLite raises inside the trigger, while PostgreSQL
    // needs a trigger function that throws. The doubled quotes there stand for single ones inside
    // the quoted function body.
    if (db.engine() == Database::Engine::Sqlite) {
        db.runComposed(u"CREATE TRIGGER refuse BEFORE DELETE ON members "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s,
            {});
    } else {
        // Statements of definition are not prepared: on a connection of the test's own.
        QSqlDatabase raw = QSqlDatabase::addDatabase(u"QPSQL"_s, u"refuse"_s);
        applyConnInfo(raw, server.config().pgConnInfo);
        QVERIFY(raw.open());
        QSqlQuery define(raw);
        QVERIFY(define.exec(u"CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                            "'BEGIN RAISE EXCEPTION ''refused''; END'"_s));
        QVERIFY(define.exec(u"CREATE TRIGGER refuse BEFORE DELETE ON members "
                            "FOR EACH ROW EXECUTE FUNCTION refuse()"_s));
        define.finish();
        raw.close();
        // Qt warns when a connection is removed while a QSqlDatabase handle still refers to it, so
        // the handle is emptied first.
        raw = {};
        QSqlDatabase::removeDatabase(u"refuse"_s);
    }
    // The failure must reach the caller as a server error, not as an ok of 0 like a wrong
    // password.
    QCOMPARE_EQ(deleteAccount(server, story.zoe, u"secret1"_s).status, 500);
    // Exact equality holds for the tables because a rollback must bring back every row; for Redis,
    // below, new traces are allowed but none may be lost.
    QCOMPARE_EQ(Traces::inTables(server, zoe, ZoeTexts), tables);
    // Redis keeps all it had (presence may have been written since).
    const QStringList redisAfter = Traces::inRedis(server, zoe, ZoeTexts);
    for (const QString &trace : redis)
        QVERIFY2(redisAfter.contains(trace), qPrintable(trace));
    // A removed file cannot be rolled back, so photos may go only once the storage deletion has
    // succeeded.
    QVERIFY(QFile::exists(story.zoePhotos.value(0)));
    QCOMPARE_EQ(server.post(u"bloques"_s, {}, story.zoe).status, 200);
    QCOMPARE_EQ(server.post(u"nombremessagesbal"_s, {}, story.bob).object(),
        QJsonObject({ { u"nbremessages"_s, 1 } }));
    // The hold on her pseudonym must be undone with the rest, since she still has the account.
    QCOMPARE_EQ(server.db().scalar("SELECT count(*) FROM held_pseudos").toInt(), 0);
}

void AccountDataTest::exportHoldsEveryKindOnceAnHour()
{
    VELUNOR_FIXTURE(server);
    AccountStory story(server);
    QString failure;
    QVERIFY2(story.play(&failure), qPrintable(failure));
    // send() is used here because HttpReply does not carry Content-Disposition. The header has to
    // be read from the live reply before wait() takes its contents and schedules its deletion.
    QNetworkReply *sent = server.send(u"exportdonnees"_s, {}, story.zoe);
    QTRY_VERIFY(sent->isFinished());
    QCOMPARE_EQ(sent->rawHeader("Content-Disposition"),
        QByteArray(R"(attachment; filename="velunor-donnees.zip")"));
    // The reply has already finished, so wait() skips its event loop and only gathers the result.
    const HttpReply reply = ServerFixture::wait(sent);
    QCOMPARE_EQ(reply.status, 200);
    QCOMPARE_EQ(reply.contentType, QByteArray("application/zip"));
    const QMap<QString, QByteArray> files = unzipped(reply.body);
    QFile photo(story.zoePhotos.value(0));
    QVERIFY(photo.open(QIODevice::ReadOnly));
    // Compared byte for byte with the stored file, so the export must hand out the photo
    // unchanged.
    QCOMPARE_EQ(files.value(u"photos/a.jpg"_s), photo.readAll());
    QVERIFY(files.value(u"LISEZMOI.txt"_s).contains("Vos donnees"));
    // Each kind, with what went both ways.
    const QList<std::pair<QString, QList<QByteArray>>> kinds {
        { u"profil.json"_s, { AccountStory::Mail, "infirmier" } },
        { u"photos.json"_s, { "\"emplacement\": \"a\"" } },
        { u"messages_directs.json"_s, { "coucou Bob", "bonsoir toi" } },
        { u"duos.json"_s, { "on se voit", "je te vois" } },
        { u"courrier.json"_s, { "une lettre pour Bob", "une reponse de Bob" } },
        { u"coups_de_coeur_et_visites.json"_s,
            { "\"visiteur\": \"Bob\"", "\"visiteur\": \"Zoeline\"" } },
        { u"salon.json"_s, { "bonsoir la salle" } },
        { u"blocages.json"_s, { "\"bloque\": \"Carl\"" } },
        { u"signalements.json"_s, { "il insiste" } },
        { u"connexions.json"_s, { "derniere_connexion", "\"debut\"" } },
    };
    // A file missing from the archive yields an empty value, so it fails here under its own name.
    for (const auto &[name, texts] : kinds) {
        for (const QByteArray &text : texts)
            QVERIFY2(files.value(name).contains(text), qPrintable(name + u": "_s + text));
    }
    // Nothing of others beyond what she exchanged: neither Bob's photo, nor his mail to Carl,
    // nor Bob's report about her.
    QCOMPARE_EQ(files.size(), kinds.size() + 2);
    // The count cannot show foreign text inside a permitted file, so every file is searched for
    // what belongs to others.
    for (const QByteArray &all : files) {
        QVERIFY(!all.contains(AccountStory::Others));
        QVERIFY(!all.contains("sans cesse"));
    }
    const HttpReply again = server.post(u"exportdonnees"_s, {}, story.zoe);
    QCOMPARE_EQ(again.status, 429);
    // The server runs on the manual clock, so nearly the whole hour must still remain; the lower
    // bound leaves some slack.
    QVERIFY(again.retryAfter.toInt() > 3500 && again.retryAfter.toInt() <= 3600);
    QCOMPARE_EQ(server.post(u"exportdonnees"_s, {}, story.bob).status, 200); // his own hour
    // 3601 seconds is one second past the longest wait accepted above, so the next export must go
    // through.
    server.clock.advance(3601 * 1000);
    QCOMPARE_EQ(server.post(u"exportdonnees"_s, {}, story.zoe).status, 200);
    // After three successful exports no archive may remain in the data folder.
    QVERIFY(QDir(server.config().dataDir + u"/exports"_s).isEmpty());
}

QTEST_GUILESS_MAIN(AccountDataTest)
#include "tst_accountdata.moc"
