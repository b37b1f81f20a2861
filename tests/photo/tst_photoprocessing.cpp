/*
 * Checks how a photo is fitted into a box, turned and decoded at reduced size. plan() decides from
 * the source size, box and rotation whether anything is to be drawn; its result feeds render() for
 * the picture and reducedDecodeSize() for how small a decode may be, which decode() gets through a
 * callback. The data functions fix the arithmetic as literal sizes, and the drawn pictures carry a
 * mark in one corner so that a wrong turn shows even where the size is right.
 */
#include "photofixtures.h"
#include "photoprocessing.h"

#include <QBuffer>
#include <QTest>

using namespace Fixtures;
using PhotoProcessing::Plan;

class TestPhotoProcessing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scaleRule_data();
    void scaleRule();
    void turnDirection_data();
    void turnDirection();
    void reducedDecodeSize_data();
    void reducedDecodeSize();
    void reducedDecodeMatchesFullDecode_data();
    void reducedDecodeMatchesFullDecode();
    void decodeFailure();
};

void TestPhotoProcessing::scaleRule_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("expected"); // invalid: left unchanged

    const QSize box(300, 300);
    QTest::newRow("900x600") << QSize(900, 600) << box << 0 << QSize(300, 200);
    // On paper 243 * 300 / 324 is exactly 225, yet 224 is expected: the scaled side is cut, not
    // rounded, and the calculation lands just below. Rounding or reordering it can break this row.
    QTest::newRow("324x243 truncated") << QSize(324, 243) << box << 0 << QSize(300, 224);
    // The exact result would be 300x150; both sides are expected one pixel short of it.
    QTest::newRow("310x155 one short each") << QSize(310, 155) << box << 0 << QSize(299, 149);
    // A quarter turn fits the swapped sides: the 900 side becomes the height, so the scale is 300
    // / 900 and the result 200x300.
    QTest::newRow("900x600 quarter turn") << QSize(900, 600) << box << -90 << QSize(200, 300);
    QTest::newRow("900x600 other quarter") << QSize(900, 600) << box << 90 << QSize(200, 300);
    QTest::newRow("900x600 half turn") << QSize(900, 600) << box << 180 << QSize(300, 200);
    QTest::newRow("small upright kept") << QSize(200, 100) << box << 0 << QSize();
    QTest::newRow("exact fit kept") << QSize(300, 300) << box << 0 << QSize();
    // With a turn, a picture that already fits is still drawn and grows to the box: 300 / 200 =
    // 1.5, so 200x100 becomes 300x150.
    QTest::newRow("small turned enlarged") << QSize(200, 100) << box << 180 << QSize(300, 150);
    QTest::newRow("small quarter enlarged") << QSize(200, 100) << box << -90 << QSize(150, 300);
    // The tighter side decides: 600 / 1000 = 0.6 against 300 / 4000 = 0.075, so 75x300.
    QTest::newRow("tall in wide box")
        << QSize(1000, 4000) << QSize(600, 300) << 0 << QSize(75, 300);
    QTest::newRow("phone photo upload") << QSize(4000, 3000) << box << -90 << QSize(225, 300);
    // The height would be 2 * 0.1 = 0.2 and cut to 0; one pixel is the floor.
    QTest::newRow("sliver keeps a pixel") << QSize(3000, 2) << box << 0 << QSize(300, 1);
}

void TestPhotoProcessing::scaleRule()
{
    QFETCH(QSize, source);
    QFETCH(QSize, box);
    QFETCH(int, rotation);
    QFETCH(QSize, expected);
    const std::optional<Plan> plan = PhotoProcessing::plan(source, box, rotation);
    QCOMPARE(plan.has_value(), expected.isValid());
    if (!plan)
        return;
    QCOMPARE(plan->size, expected);
    const QImage drawn
        = PhotoProcessing::render(markedPicture(source.width(), source.height()), *plan);
    QCOMPARE(drawn.size(), expected);
    QVERIFY(drawn.hasAlphaChannel());
}

void TestPhotoProcessing::turnDirection_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<Corner>("corner");
    // The vertical axis points down: a quarter turn clockwise takes top left to top right.
    QTest::newRow("upright") << 0 << Corner::TopLeft;
    QTest::newRow("-90 turns clockwise") << -90 << Corner::TopRight;
    QTest::newRow("90 turns counter-clockwise") << 90 << Corner::BottomLeft;
    QTest::newRow("180 turns half") << 180 << Corner::BottomRight;
}

void TestPhotoProcessing::turnDirection()
{
    QFETCH(int, rotation);
    QFETCH(Corner, corner);
    const auto plan = PhotoProcessing::plan(QSize(900, 600), QSize(300, 300), rotation);
    QVERIFY(plan);
    QCOMPARE(markedCorner(PhotoProcessing::render(markedPicture(900, 600), *plan)), corner);
}

void TestPhotoProcessing::reducedDecodeSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("reduced");
    // Decode sizes go in eighths of the source. The draw needs 300 of 4000, or 0.075, so one
    // eighth is enough: 500x375.
    QTest::newRow("12 MP to 300, an eighth") << QSize(4000, 3000) << -90 << QSize(500, 375);
    QTest::newRow("2400x1800 exactly an eighth") << QSize(2400, 1800) << 0 << QSize(300, 225);
    // 300 of 1000 needs more than two eighths (250), so three are taken: 375.
    QTest::newRow("square three eighths") << QSize(1000, 1000) << 0 << QSize(375, 375);
    QTest::newRow("odd sizes round down") << QSize(4001, 2999) << 180 << QSize(500, 374);
    QTest::newRow("16 MP, height not a multiple of 8")
        << QSize(4624, 3468) << -90 << QSize(578, 433);
    // 900 * 3 / 8 is 337.5 and is cut to 337; two eighths would give 225, below the 300 needed.
    QTest::newRow("900x600 three eighths") << QSize(900, 600) << 0 << QSize(337, 225);
    QTest::newRow("barely larger, none") << QSize(310, 155) << 0 << QSize(310, 155);
    QTest::newRow("enlarged, none") << QSize(200, 100) << 180 << QSize(200, 100);
}

void TestPhotoProcessing::reducedDecodeSize()
{
    QFETCH(QSize, source);
    QFETCH(int, rotation);
    QFETCH(QSize, reduced);
    const auto plan = PhotoProcessing::plan(source, QSize(300, 300), rotation);
    QVERIFY(plan);
    const QSize got = PhotoProcessing::reducedDecodeSize(source, *plan);
    QCOMPARE(got, reduced);
    // A reduction never goes below what the draw needs in the source's orientation.
    const QSizeF drawn
        = (rotation == 90 || rotation == -90) ? plan->exact.transposed() : plan->exact;
    // An enlarged source is decoded whole and is smaller than the draw, as 200x100 against
    // 300x150, so the check applies to real reductions.
    if (got != source)
        QVERIFY(got.width() >= drawn.width() && got.height() >= drawn.height());
}

void TestPhotoProcessing::reducedDecodeMatchesFullDecode_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("rotation");
    QTest::newRow("2400x1800 turned") << QSize(2400, 1800) << -90;
    QTest::newRow("1000x1000 upright") << QSize(1000, 1000) << 0;
    QTest::newRow("1603x1201 half turn") << QSize(1603, 1201) << 180;
    QTest::newRow("4624x3468 turned") << QSize(4624, 3468) << 90;
}

void TestPhotoProcessing::reducedDecodeMatchesFullDecode()
{
    QFETCH(QSize, source);
    QFETCH(int, rotation);
    QByteArray jpeg = jpegWithExif(markedPicture(source.width(), source.height()));
    const auto plan = PhotoProcessing::plan(source, QSize(300, 300), rotation);
    QVERIFY(plan);

    QBuffer full(&jpeg);
    full.open(QIODevice::ReadOnly);
    const auto whole = PhotoProcessing::decode(&full);
    QCOMPARE(whole.image.size(), source);

    // A second buffer starts again at byte 0; both read the same jpeg array, which has to outlive
    // them.
    QBuffer part(&jpeg);
    part.open(QIODevice::ReadOnly);
    const auto reduced = PhotoProcessing::decode(
        &part, [&](const QSize &s) { return PhotoProcessing::reducedDecodeSize(s, *plan); });
    // sourceSize reports the full size even though the decoded image is the reduced one.
    QCOMPARE(reduced.sourceSize, source);
    QCOMPARE(reduced.image.size(), PhotoProcessing::reducedDecodeSize(source, *plan));

    const QImage a = PhotoProcessing::render(whole.image, *plan);
    const QImage b = PhotoProcessing::render(reduced.image, *plan);
    QCOMPARE(b.size(), a.size());
    QCOMPARE(markedCorner(b), markedCorner(a));
    // Two different decodes cannot be expected to match pixel for pixel, hence a tolerance on the
    // mean.
    QVERIFY2(meanDifference(a, b) < 4, qPrintable(QString::number(meanDifference(a, b))));
}

void TestPhotoProcessing::decodeFailure()
{
    QByteArray text("not a picture");
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    const auto decoded = PhotoProcessing::decode(&buffer);
    QVERIFY(decoded.image.isNull());
    QVERIFY(decoded.error != 0);
    QVERIFY(!decoded.errorText.isEmpty());
}

QTEST_MAIN(TestPhotoProcessing)
#include "tst_photoprocessing.moc"
