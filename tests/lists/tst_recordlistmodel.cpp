/*
 * Feeds successive answers to a RecordListModel and checks both the rows it ends with and the
 * signals it sent on the way. Watched ties a model to Qt's model tester and to one spy per kind of
 * change, so a test calls setRows() and then reads the spies. The rows must equal the last answer,
 * in order, while modelReset stays silent, because a view loses its place on a reset. The
 * remaining tests cover failed answers and the role numbers.
 */
#include "app/recordlistmodel.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Record member(const QString &pseudo, const QString &region = u"Bretagne"_s)
{
    // The photo is left empty, so members with the same pseudonym and region compare equal.
    return { { u"pseudo"_s, pseudo }, { u"region"_s, region }, { u"photo"_s, QString() } };
}

QList<Record> members(int n)
{
    QList<Record> rows;
    for (int i = 0; i < n; ++i)
        rows << member(u"m%1"_s.arg(i));
    return rows;
}

/// A model of connected members under the model tester, with a spy on each kind of change.
struct Watched {
    // The model is declared first because the tester and the spies below take its address as they
    // are built; they are also destroyed before it. The order of the three fields fixes their
    // roles: RecordRole + 1 is pseudo, + 2 region, + 3 photo.
    RecordListModel model { u"pseudo"_s, { u"pseudo"_s, u"region"_s, u"photo"_s } };
    QAbstractItemModelTester tester { &model,
        QAbstractItemModelTester::FailureReportingMode::QtTest };
    QSignalSpy reset { &model, &QAbstractItemModel::modelReset };
    QSignalSpy layout { &model, &QAbstractItemModel::layoutChanged };
    QSignalSpy inserted { &model, &QAbstractItemModel::rowsInserted };
    QSignalSpy removed { &model, &QAbstractItemModel::rowsRemoved };
    QSignalSpy moved { &model, &QAbstractItemModel::rowsMoved };
    QSignalSpy changed { &model, &QAbstractItemModel::dataChanged };

    // Spies add up over the life of the model, so a test clears them before the one answer whose
    // signals it wants to count.
    void clearSpies()
    {
        for (QSignalSpy *spy : { &reset, &layout, &inserted, &removed, &moved, &changed })
            spy->clear();
    }
    QString pseudoAt(int row) const
    {
        return model.data(model.index(row), RecordListModel::RecordRole + 1).toString();
    }
};

} // namespace

class tst_RecordListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pollOfFiftyChangesOnlyWhatDiffers()
    {
        Watched w;
        w.model.setRows(members(50));
        QCOMPARE(w.inserted.size(), 1); // the first answer: one insertion of the 50 rows
        QCOMPARE(w.model.count(), 50);
        const QPersistentModelIndex thirtieth = w.model.index(30);
        w.clearSpies();

        // Three edits: m10 gets another region, m20 goes, and a new member enters at 34. After the
        // removal m21 to m49 sit one row higher, so index 34 holds m35; the insertion pushes m35
        // and the rest back to their old places.
        QList<Record> second = members(50);
        second[10] = member(u"m10"_s, u"Alsace"_s);
        second.removeAt(20);
        second.insert(34, member(u"nouveau"_s));
        w.model.setRows(second);

        QCOMPARE(w.reset.size(), 0);
        QCOMPARE(w.layout.size(), 0);
        QCOMPARE(w.moved.size(), 0);
        QCOMPARE(w.removed.size(), 1);
        // The arguments of rowsRemoved and rowsInserted are parent, first row, last row.
        QCOMPARE(w.removed.first().at(1).toInt(), 20);
        QCOMPARE(w.removed.first().at(2).toInt(), 20);
        QCOMPARE(w.inserted.size(), 1);
        // Row 34 is the position once m20 has gone. Inserted before the removal, the same member
        // would be reported at 35.
        QCOMPARE(w.inserted.first().at(1).toInt(), 34);
        QCOMPARE(w.changed.size(), 1);
        QCOMPARE(w.changed.first().at(0).toModelIndex().row(), 10);
        const auto roles = w.changed.first().at(2).value<QList<int>>();
        QVERIFY(roles.contains(RecordListModel::RecordRole));
        QVERIFY(roles.contains(RecordListModel::RecordRole + 2)); // region
        QVERIFY(!roles.contains(RecordListModel::RecordRole + 1)); // pseudo is the same
        QCOMPARE(w.model.rows(), second);
        // What the view holds for a row follows that row.
        QCOMPARE(thirtieth.row(), 29);
        // The persistent index moved from 30 to 29 with the removal above it; the insertion at 34
        // is below and leaves it alone.
        QCOMPARE(w.pseudoAt(thirtieth.row()), u"m30"_s);

        w.clearSpies();
        w.model.setRows(second); // the same answer again changes nothing
        for (QSignalSpy *spy :
            { &w.reset, &w.layout, &w.inserted, &w.removed, &w.moved, &w.changed })
            QCOMPARE(spy->size(), 0);
    }

    void answersOfEveryShapeEndAsTheAnswer_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // Each text is a row: its pseudonym (the key), "/" and its region; "" key = no key.
        QTest::newRow("empty to rows") << QStringList {} << QStringList { "a/1", "b/1" };
        QTest::newRow("rows to empty") << QStringList { "a/1", "b/1" } << QStringList {};
        QTest::newRow("reversed") << QStringList { "a/1", "b/1", "c/1", "d/1" }
                                  << QStringList { "d/1", "c/1", "b/1", "a/1" };
        // The row that moves also changes, a/1 to a/2, so one answer carries a move and a new
        // value.
        QTest::newRow("first to last")
            << QStringList { "a/1", "b/1", "c/1" } << QStringList { "b/1", "c/1", "a/2" };
        QTest::newRow("all replaced")
            << QStringList { "a/1", "b/1" } << QStringList { "c/1", "d/1" };
        // Two rows share the key a and three come back, so the key alone cannot say which old row
        // became which.
        QTest::newRow("duplicate keys")
            << QStringList { "a/1", "a/2", "b/1" } << QStringList { "a/3", "b/1", "a/1", "a/4" };
        QTest::newRow("rows without key")
            << QStringList { "/x", "a/1", "/y", "/x" } << QStringList { "/y", "/x", "a/2", "/z" };
    }
    void answersOfEveryShapeEndAsTheAnswer()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const auto rowsOf = [](const QStringList &texts) {
            QList<Record> rows;
            // "a/1" gives the key a and the region 1; "/x" gives an empty key and the region x.
            for (const QString &t : texts)
                rows << member(t.section(u'/', 0, 0), t.section(u'/', 1));
            return rows;
        };
        // The spies are not cleared between the two answers, so the final count of resets covers
        // both.
        Watched w;
        w.model.setRows(rowsOf(before));
        w.model.setRows(rowsOf(after));
        QCOMPARE(w.model.rows(), rowsOf(after));
        QCOMPARE(w.reset.size(), 0);
    }

    void randomAnswersEndAsTheAnswer()
    {
        // Bounded sweep over small lists with repeated, missing and moving keys.
        QRandomGenerator random(20240611);
        // One model lives through all 400 rounds, so each answer is compared with the previous
        // one. The fixed seed makes a failing round come back on the next run.
        Watched w;
        for (int round = 0; round < 400; ++round) {
            QList<Record> rows;
            const int n = random.bounded(12);
            for (int i = 0; i < n; ++i) {
                // Key 0 stands for a row without key. Up to 11 rows draw from 8 values, so repeats
                // are common.
                const int key = random.bounded(8);
                rows << member(
                    key ? u"k%1"_s.arg(key) : QString(), u"r%1"_s.arg(random.bounded(3)));
            }
            w.model.setRows(rows);
            QCOMPARE(w.model.rows(), rows);
            QCOMPARE(w.model.rowCount(), int(rows.size()));
        }
        QCOMPARE(w.reset.size(), 0);
        QCOMPARE(w.layout.size(), 0);
    }

    void failureKeepsTheRowsUntilTheNextAnswer()
    {
        Watched w;
        QSignalSpy answered(&w.model, &RecordListModel::answered);
        QVERIFY(!w.model.isLoaded() && !w.model.isFailed());
        w.model.markFailed();
        QVERIFY(w.model.isLoaded() && w.model.isFailed()); // the view stops waiting
        w.model.setRows(members(3));
        QVERIFY(!w.model.isFailed());
        w.model.markFailed();
        w.model.markFailed();
        QCOMPARE(w.model.count(), 3);
        QVERIFY(w.model.isFailed());
        // Every call counts, the repeated failure too: three markFailed() and one setRows().
        QCOMPARE(answered.size(), 4);
        w.model.setRows(members(3));
        QVERIFY(!w.model.isFailed());
    }

    void rolesNameTheFieldsAndTheWholeRecord()
    {
        Watched w;
        // genre is not among the model's fields, so it has no role of its own and is reached
        // through the whole record.
        const Record zoe { { u"pseudo"_s, u"Zoe"_s }, { u"genre"_s, u"2"_s } };
        w.model.setRows({ zoe });
        const QHash<int, QByteArray> names = w.model.roleNames();
        QCOMPARE(names.value(RecordListModel::RecordRole), "record"_ba);
        QCOMPARE(names.value(RecordListModel::RecordRole + 1), "pseudo"_ba);
        QCOMPARE(names.value(RecordListModel::RecordRole + 3), "photo"_ba);
        const QModelIndex at = w.model.index(0);
        QCOMPARE(w.model.data(at, RecordListModel::RecordRole).toMap(), zoe);
        // A field the row lacks is the empty text, not an undefined value.
        const QVariant region = w.model.data(at, RecordListModel::RecordRole + 2);
        QCOMPARE(region.metaType(), QMetaType::fromType<QString>());
        QVERIFY(!w.model.data(at, Qt::DisplayRole).isValid());
    }
};

QTEST_GUILESS_MAIN(tst_RecordListModel)
#include "tst_recordlistmodel.moc"
