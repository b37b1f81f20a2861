// The window of page buttons of the members list and its red button, as tables.
#include "pagerange.h"
#include "views/lesinscrits.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList numbers(const QList<lesinscrits::PageButton> &buttons)
{
    QStringList out;
    for (const auto &b : buttons)
        out << QString::number(b.indice) + (b.couleur == "red"_L1 ? u"*"_s : QString());
    return out;
}

} // namespace

class TestPagination : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window of page buttons for every page of 3, 4, 6 and 10 pages, 20 pages at pages 1
    // and 18, and the red button: the anchor, when it is below N - 3 (* marks it).
    void pageWindow_data()
    {
        QTest::addColumn<unsigned>("pages");
        QTest::addColumn<unsigned>("page");
        QTest::addColumn<QStringList>("buttons");
        for (unsigned p = 1; p <= 3; ++p)
            QTest::addRow("N=3 P=%u", p) << 3u << p << range(1, 3);
        for (unsigned p = 1; p <= 4; ++p)
            QTest::addRow("N=4 P=%u", p) << 4u << p << range(1, 4);
        for (unsigned p = 1; p <= 6; ++p)
            QTest::addRow("N=6 P=%u", p) << 6u << p << range(1, 6);
        const QStringList ten[]
            = { range(1, 6, 3), range(1, 6, 3), range(1, 6, 3), range(2, 7, 4), range(3, 8, 5),
                  range(4, 9, 6), range(5, 10), range(5, 10), range(5, 10), range(5, 10) };
        for (unsigned p = 1; p <= 10; ++p)
            QTest::addRow("N=10 P=%u", p) << 10u << p << ten[p - 1];
        QTest::addRow("N=20 P=1") << 20u << 1u << range(1, 6, 3);
        QTest::addRow("N=20 P=18") << 20u << 18u << range(15, 20);
        QTest::addRow("N=0") << 0u << 1u << QStringList();
    }
    void pageWindow()
    {
        QFETCH(unsigned, pages);
        QFETCH(unsigned, page);
        QFETCH(QStringList, buttons);
        unsigned quellepage = 0;
        QCOMPARE(numbers(lesinscrits::pagination(pages, page, quellepage)), buttons);
    }

    // Below six pages the anchor is the page last chosen with a button and keeps its value.
    void redButtonBelowSixPages_data()
    {
        QTest::addColumn<unsigned>("pages");
        QTest::addColumn<unsigned>("chosen");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("N=1, page 1 chosen") << 1u << 1u << range(1, 1);
        QTest::newRow("N=2, page 1 chosen") << 2u << 1u << range(1, 2);
        QTest::newRow("N=2, page 2 chosen") << 2u << 2u << range(1, 2);
        QTest::newRow("N=3, page 1 chosen") << 3u << 1u << range(1, 3);
        QTest::newRow("N=5, page 1 chosen") << 5u << 1u << range(1, 5, 1);
        QTest::newRow("N=5, page 2 chosen") << 5u << 2u << range(1, 5);
        QTest::newRow("N=5, none chosen") << 5u << 0u << range(1, 5);
    }
    void redButtonBelowSixPages()
    {
        QFETCH(unsigned, pages);
        QFETCH(unsigned, chosen);
        QFETCH(QStringList, buttons);
        unsigned quellepage = chosen;
        QCOMPARE(numbers(lesinscrits::pagination(pages, chosen ? chosen : 1, quellepage)), buttons);
        QCOMPARE(quellepage, chosen);
    }
};

QTEST_APPLESS_MAIN(TestPagination)
#include "tst_pagination.moc"
