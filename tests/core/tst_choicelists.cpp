/*
 * Pins the tables behind the drop-downs, where a row pairs a displayed label with a stored value.
 * The first tests fix each table's range or shape. The next ones hold the editor's lists to the
 * server labels, and the filters' lists to the editor's, so that a code keeps one meaning
 * everywhere. The last compares the properties QML reads with the same static tables. Each
 * function ending in _data supplies the rows that the test of the same name runs through, one at a
 * time.
 */
#include "composants/choicelists.h"
#include "labels.h"

#include <QMetaEnum>
#include <QTest>

using namespace Qt::StringLiterals;
using List = ChoiceLists::List;
using Labels::Attribute;

namespace {

/// Lower case without accents: the filters and the editor word the same codes differently.
QString plain(const QString &text)
{
    // Form D splits an accented letter into its base and a combining mark, so "é" becomes "e" plus
    // U+0301; dropping the marks leaves the plain letter.
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toLower();
    }
    return out;
}

} // namespace

class TestChoiceLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberLists_data()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("naissance") << List::Naissance << 1917 << 2014;
        QTest::newRow("taille") << List::Taille << 100 << 214;
        QTest::newRow("poids") << List::Poids << 40 << 129;
    }
    void numberLists()
    {
        QFETCH(List, list);
        QFETCH(int, first);
        QFETCH(int, last);
        const QList<ChoiceRow> &rows = ChoiceLists::rows(list);
        // Both ends are included, so 1917 to 2014 makes 98 rows, and there is no title row.
        // Checking the size first also shows that the list isn't empty, in which case the loop
        // below would check nothing.
        QCOMPARE(rows.size(), last - first + 1);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString n = QString::number(first + int(i));
            QCOMPARE(rows[i], (ChoiceRow { n, n }));
        }
    }

    // A title row, the codes 1, 2, … in order, and "Peu importe" closing the filters' lists
    // and the religion list.
    void codedListsShape_data()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("codes");
        QTest::addColumn<bool>("peuImporte");
        // The number counts the codes alone, without the title or the closing row: Cheveux, with 8
        // codes and "Peu importe", has 10 rows in all.
        const std::tuple<List, QString, int, bool> lists[] = {
            { List::Cheveux, u"Cheveux"_s, 8, true }, { List::Yeux, u"Yeux"_s, 6, true },
            { List::Age, u"Age"_s, 17, true }, { List::Fumeur, u"Fumeur ou pas"_s, 2, true },
            { List::Matrimoniale, u"Matrimoniale"_s, 6, true },
            { List::Religion, u"Religion"_s, 10, true }, { List::Origines, u"Origine"_s, 8, false },
            { List::Cheveuxx, u"Cheveux"_s, 7, false }, { List::Yeuxx, u"Yeux"_s, 5, false },
            { List::Fumeurs, u"Fumez vous"_s, 2, false }, { List::Sportifs, u"Sport"_s, 2, false },
            { List::Enfants, u"Progéniture"_s, 2, false },
            { List::Loisirs, u"Divertissement"_s, 11, false },
            { List::Matrimoniales, u"Matrimoniale"_s, 5, false }
        };
        for (const auto &[list, title, codes, peuImporte] : lists) {
            // Named by enum key rather than by title, since Cheveux and Cheveuxx share the title
            // "Cheveux" and a failure must tell them apart.
            QTest::newRow(QMetaEnum::fromType<List>().valueToKey(int(list)))
                << list << title << codes << peuImporte;
        }
    }
    void codedListsShape()
    {
        QFETCH(List, list);
        QFETCH(QString, title);
        QFETCH(int, codes);
        QFETCH(bool, peuImporte);
        // A copy of its own, because the checks below take rows off both ends.
        QList<ChoiceRow> rows = ChoiceLists::rows(list);
        // The title has an empty value, so picking it stands for no code.
        QCOMPARE(rows.takeFirst(), (ChoiceRow { title, QString() }));
        if (peuImporte)
            QCOMPARE(rows.takeLast(), (ChoiceRow { u"Peu importe"_s, QString() }));
        // Only the coded rows are left by now; a surplus or missing "Peu importe" shows up here as
        // a count off by one.
        QCOMPARE(rows.size(), codes);
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].value, QString::number(i + 1));
    }

    // Every code the server stores and shows has the editor's label, and the other way round.
    void editorListsMatchTheServerLabels_data()
    {
        QTest::addColumn<List>("list");
        QTest::addColumn<Attribute>("attribute");
        QTest::newRow("religion") << List::Religion << Attribute::Religion;
        QTest::newRow("origines") << List::Origines << Attribute::Origine;
        QTest::newRow("cheveuxx") << List::Cheveuxx << Attribute::Cheveux;
        QTest::newRow("yeuxx") << List::Yeuxx << Attribute::Yeux;
        QTest::newRow("fumeurs") << List::Fumeurs << Attribute::Fumeur;
        QTest::newRow("sportifs") << List::Sportifs << Attribute::Sportif;
        QTest::newRow("enfants") << List::Enfants << Attribute::Enfants;
        QTest::newRow("loisirs") << List::Loisirs << Attribute::Interet;
        QTest::newRow("matrimoniales") << List::Matrimoniales << Attribute::Matrimoniale;
    }
    void editorListsMatchTheServerLabels()
    {
        QFETCH(List, list);
        QFETCH(Attribute, attribute);
        // Goes well past the longest of these lists, which has 11 codes, and starts at 0, which is
        // no code: both sides must also agree on the answer for unknown values.
        for (int code = 0; code <= 100; ++code) {
            const QString value = QString::number(code);
            QCOMPARE(ChoiceLists::labelOf(list, value), Labels::label(attribute, value));
        }
        // The other direction, from the table to the server. The title row takes part too: its
        // empty value must be a valid code, but its label is a heading and isn't compared.
        for (const ChoiceRow &row : ChoiceLists::rows(list)) {
            QVERIFY(Labels::validCode(attribute, row.value));
            if (!row.value.isEmpty())
                QCOMPARE(Labels::label(attribute, row.value), row.label);
        }
    }

    // A code means the same in a filter as in the editor, whatever the wording.
    void filtersShareTheEditorsCodes_data()
    {
        QTest::addColumn<List>("filter");
        QTest::addColumn<List>("editor");
        QTest::newRow("cheveux") << List::Cheveux << List::Cheveuxx;
        QTest::newRow("yeux") << List::Yeux << List::Yeuxx;
        QTest::newRow("fumeur") << List::Fumeur << List::Fumeurs;
        QTest::newRow("matrimoniale") << List::Matrimoniale << List::Matrimoniales;
    }
    void filtersShareTheEditorsCodes()
    {
        QFETCH(List, filter);
        QFETCH(List, editor);
        int shared = 0;
        // Walks the editor's rows, not the filter's, as a filter may hold more codes: Cheveux has
        // 8 where Cheveuxx has 7. The extra ones have no counterpart to compare.
        for (const ChoiceRow &row : ChoiceLists::rows(editor)) {
            if (row.value.isEmpty())
                continue;
            QCOMPARE(plain(ChoiceLists::labelOf(filter, row.value)), plain(row.label));
            ++shared;
        }
        // Guards against a loop that skipped everything; the shortest editor list here, Fumeurs,
        // has 2 codes.
        QVERIFY(shared >= 2);
    }

    // Each list is a QML property named after its drop-down, as rows of label and value.
    void qmlProperties()
    {
        ChoiceLists lists;
        const QMetaEnum names = QMetaEnum::fromType<List>();
        // Subtracting the offset leaves out inherited properties such as objectName. A list added
        // to the enum without its property, or the reverse, fails here.
        QCOMPARE(lists.metaObject()->propertyCount() - lists.metaObject()->propertyOffset(),
            names.keyCount());
        for (int i = 0; i < names.keyCount(); ++i) {
            // The key in lower case is the property name, so Cheveuxx is read as "cheveuxx". A
            // misnamed property would yield an empty list and fail the size check below.
            const QByteArray name = QByteArray(names.key(i)).toLower();
            const QVariantList rows = lists.property(name.constData()).toList();
            // Takes the enum value from the meta-object instead of casting i, so the values
            // needn't run from 0 without gaps.
            const QList<ChoiceRow> &table = ChoiceLists::rows(List(names.value(i)));
            QCOMPARE(rows.size(), table.size());
            for (qsizetype r = 0; r < rows.size(); ++r) {
                const QVariantMap row = rows[r].toMap();
                QCOMPARE(row.value(u"label"_s).toString(), table[r].label);
                QCOMPARE(row.value(u"value"_s).toString(), table[r].value);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestChoiceLists)
#include "tst_choicelists.moc"
