/*
 * Checks the contact caption of a single list row: the genre codes "1" and "3" give the masculine
 * article, while "2" and the empty code give the feminine, also when one row object is reused.
 */
#include "IR/iteminscrits.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestIteminscrits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contactCaptionByGenre_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << u"1"_s << u"Le contacter"_s;
        QTest::newRow("3") << u"3"_s << u"Le contacter"_s;
        QTest::newRow("2") << u"2"_s << u"La contacter"_s;
        QTest::newRow("empty") << QString() << u"La contacter"_s;
        // "13" contains both masculine codes, so this row would fail if the genre were matched by
        // substring or first character and not as a whole.
        QTest::newRow("13") << u"13"_s << u"La contacter"_s;
    }
    void contactCaptionByGenre()
    {
        QFETCH(QString, genre);
        QFETCH(QString, caption);
        iteminscrits row;
        row.setGenre(genre);
        QCOMPARE(row.contact(), caption);
    }

    // A row reused for another member while the list scrolls takes that member's caption.
    void reusedRowFollowsItsNewMember()
    {
        iteminscrits row;
        QSignalSpy changed(&row, &iteminscrits::genreChanged);
        row.setGenre(u"3"_s);
        QCOMPARE(row.contact(), u"Le contacter"_s);
        row.setGenre(u"2"_s);
        // Both calls change the value, first to "3" and then to "2", so each one emits.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(row.contact(), u"La contacter"_s);
    }
};

QTEST_MAIN(TestIteminscrits)
#include "tst_iteminscrits.moc"
