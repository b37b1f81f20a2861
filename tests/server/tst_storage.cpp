// Results read by column name, on both engines.
#include "pgcluster.h"
#include "serverfixture.h"
#include "storage/columns.h"
#include "storage/database.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

class StorageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsAreFoundByName_data() { ServerFixture::addEngineRows(); }
    void columnsAreFoundByName();
    void writersTakeTurns();
};

void StorageTest::columnsAreFoundByName()
{
    VELUNOR_FIXTURE(server);
    server.signUp(u"Anna"_s);
    Database &db = server.db();
    // A member and his photo both have an "id": unaliased, asking for it must not pick one.
    QSqlQuery &twice = db.run("SELECT m.id, p.id FROM members m "
                              "LEFT JOIN photos p ON p.member_id = m.id");
    QVERIFY_THROWS_EXCEPTION(StorageError, Columns { twice }[u"id"_s]);
    QSqlQuery &aliased = db.run("SELECT m.pseudo, m.id, p.id AS photo_id FROM members m "
                                "LEFT JOIN photos p ON p.member_id = m.id");
    const Columns columns(aliased);
    QCOMPARE_EQ(columns[u"id"_s], 1);
    QCOMPARE_EQ(columns[u"photo_id"_s], 2);
    QVERIFY_THROWS_EXCEPTION(StorageError, columns[u"genre"_s]);
    QVERIFY(aliased.next());
    QCOMPARE_EQ(aliased.value(columns[u"pseudo"_s]).toString(), u"Anna"_s);
    // A scalar is read by position: a second column would shift it.
    QVERIFY_THROWS_EXCEPTION(StorageError, db.scalar("SELECT genre, pseudo FROM members"));
    QCOMPARE_EQ(db.scalar("SELECT pseudo FROM members").toString(), u"Anna"_s);
}

// SQLite's own busy wait polls with growing sleeps, so under a burst one writer can lose every
// race until its timeout passes. Here SQLite may not wait at all: any race it sees fails a write.
void StorageTest::writersTakeTurns()
{
    QTemporaryDir dir;
    ServerConfig config;
    config.dataDir = dir.path();
    QString error;
    auto setup = Database::open(config, &error);
    QVERIFY2(setup, qPrintable(error));
    setup->run("CREATE TABLE burst (n INTEGER)");
    constexpr int Writers = 12, Writes = 40;
    std::atomic<int> failed { 0 };
    std::vector<std::thread> writers;
    writers.reserve(Writers);
    for (int w = 0; w < Writers; ++w)
        writers.emplace_back([&] {
            QString openError;
            const auto db = Database::open(config, &openError);
            if (!db) {
                ++failed;
                return;
            }
            db->scalar("PRAGMA busy_timeout=0");
            for (int i = 0; i < Writes; ++i) {
                const auto insert = [&] { db->run("INSERT INTO burst (n) VALUES (?)", { i }); };
                try {
                    if (i % 2 == 0)
                        insert();
                    else
                        db->transaction([&] {
                            db->scalar("SELECT count(*) FROM burst");
                            insert();
                        });
                } catch (const StorageError &) {
                    ++failed;
                }
            }
        });
    for (auto &writer : writers)
        writer.join();
    QCOMPARE_EQ(failed.load(), 0);
    QCOMPARE_EQ(setup->scalar("SELECT count(*) FROM burst").toInt(), Writers * Writes);
}

QTEST_GUILESS_MAIN(StorageTest)
#include "tst_storage.moc"
