/*
 * Checks that the embedded font families resolve to their own faces and draw differently.
 * Registration comes first, in initTestCase, since the other tests look the families up by name.
 * One test reads the style and weight of the resolved face; the other draws the same word in both
 * families and compares the darkness left on the image.
 */
#include "app/fonts.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

class TestFonts : public QObject {
    Q_OBJECT

    /// How much ink a line of text in that family leaves.
    static qint64 ink(const QString &family)
    {
        QFont font(family);
        font.setPixelSize(40);
        QImage image(400, 60, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, u"Attention"_s);
        painter.end();
        qint64 sum = 0;
        // White adds 0 and full black 255 per pixel, so antialiased edges count in proportion.
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                sum += 255 - line[x];
        }
        return sum;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(fonts::registerEmbedded()); }

    // QFontInfo's weight echoes the one asked for when fonts may merge; the resolved face's own
    // OS/2 table tells which face draws.
    void familiesResolveToTheirFace_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("weight");
        QTest::newRow("regular") << u"RobotoRegular"_s << u"Regular"_s << 400;
        QTest::newRow("bold") << u"RobotoBold"_s << u"Bold"_s << 700;
    }
    void familiesResolveToTheirFace()
    {
        QFETCH(QString, family);
        // No weight is requested, so a bold face can come only from the family name.
        const QFont font(family);
        QTEST(QFontInfo(font).styleName(), "style");
        const QByteArray os2 = QRawFont::fromFont(font).fontTable("OS/2");
        // The weight is a big-endian 16-bit number at bytes 4 and 5, so at least 6 bytes are
        // needed.
        QVERIFY(os2.size() >= 6);
        QTEST(int(qFromBigEndian<quint16>(os2.constData() + 4)), "weight"); // usWeightClass
        QFont strict(family);
        strict.setStyleStrategy(QFont::NoFontMerging);
        QTEST(QFontInfo(strict).weight(), "weight");
    }

    void boldStrokesAreThicker()
    {
        const qint64 regular = ink(u"RobotoRegular"_s), bold = ink(u"RobotoBold"_s);
        // Bold must leave over a quarter more ink: against 1000, more than 1250.
        QVERIFY2(bold > regular * 5 / 4, qPrintable(u"%1 against %2"_s.arg(bold).arg(regular)));
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
