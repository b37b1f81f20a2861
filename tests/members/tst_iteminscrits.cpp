/*
 * Checks a list row by itself, with no screen or network: setRow takes a member's map, and the
 * caption and texts are read back from the row. One test goes through the genres, the other gives
 * the same row two members in turn.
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
        QTest::addColumn<QVariant>("genre");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << QVariant(u"1"_s) << u"Le contacter"_s;
        QTest::newRow("3") << QVariant(u"3"_s) << u"Le contacter"_s;
        QTest::newRow("2") << QVariant(u"2"_s) << u"La contacter"_s;
        QTest::newRow("empty") << QVariant(QString()) << u"La contacter"_s;
        QTest::newRow("absent") << QVariant() << u"La contacter"_s;
        // "13" contains both codes that give "Le" but equals neither, so the genre has to be
        // compared whole.
        QTest::newRow("13") << QVariant(u"13"_s) << u"La contacter"_s;
    }
    void contactCaptionByGenre()
    {
        QFETCH(QVariant, genre);
        QFETCH(QString, caption);
        iteminscrits row;
        QVariantMap element { { u"pseudo"_s, u"Zoe"_s } };
        // An invalid variant leaves the key out altogether, which sets "absent" apart from
        // "empty", where the key is there with an empty text.
        if (genre.isValid())
            element.insert(u"genre"_s, genre);
        row.setRow(element);
        QCOMPARE(row.contact(), caption);
    }

    // A row reused for another member while the list scrolls shows that member throughout.
    void reusedRowFollowsItsNewElement()
    {
        iteminscrits row;
        QSignalSpy changed(&row, &iteminscrits::rowChanged);
        row.setRow({ { u"pseudo"_s, u"Paul"_s }, { u"genre"_s, u"3"_s },
            { u"photo"_s, u"http://h/p.jpg"_s }, { u"region"_s, u"Bretagne"_s } });
        QCOMPARE(row.contact(), u"Le contacter"_s);
        // Zoe's map has no photo or region, so both must become empty instead of keeping Paul's.
        row.setRow({ { u"pseudo"_s, u"Zoe"_s }, { u"genre"_s, u"2"_s } });
        QCOMPARE(changed.count(), 2);
        QCOMPARE(row.contact(), u"La contacter"_s);
        QCOMPARE(row.pseudo(), u"Zoe"_s);
        QCOMPARE(row.photo(), QString());
        QCOMPARE(row.region(), QString());
    }
};

QTEST_MAIN(TestIteminscrits)
#include "tst_iteminscrits.moc"
