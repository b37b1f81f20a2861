// Results read by column name, on both engines.
#include "pgcluster.h"
#include "serverfixture.h"
#include "storage/columns.h"
#include "storage/database.h"

#include <QTest>

using namespace Qt::StringLiterals;

class StorageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsAreFoundByName_data() { ServerFixture::addEngineRows(); }
    void columnsAreFoundByName();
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

QTEST_GUILESS_MAIN(StorageTest)
#include "tst_storage.moc"
