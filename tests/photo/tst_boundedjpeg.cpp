// The bounded reading of JPEG data from outside: which files each step refuses, and why.
#include "boundedjpeg.h"
#include "hostilejpegs.h"

#include <QBuffer>
#include <QTest>

using BoundedJpeg::Fault;

// Lets the faults and limits travel through the test table as column values.
Q_DECLARE_METATYPE(BoundedJpeg::Fault)
Q_DECLARE_METATYPE(BoundedJpeg::Limits)

class BoundedJpegTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusals_data();
    void refusals();
    void rewriteIsPlainSequential_data();
    void rewriteIsPlainSequential();
};

// Each row names two faults: the one precheck finds and the one check finds. Rows where they
// differ show what the first step lets through or reports differently.
void BoundedJpegTest::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BoundedJpeg::Limits>("limits");
    QTest::addColumn<Fault>("byMarkers");
    QTest::addColumn<Fault>("byDecoding");
    using namespace HostileJpegs;
    const BoundedJpeg::Limits bounds;
    const QByteArray jpeg = plain(texture(64, 48));
    const QImage square = texture(64, 64);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    QTest::newRow("plain") << jpeg << bounds << Fault::None << Fault::None;
    QTest::newRow("png") << png << bounds << Fault::NotJpeg << Fault::NotJpeg;
    QTest::newRow("gps, comment, trailer")
        << withGpsCommentAndTrailer(jpeg) << bounds << Fault::None << Fault::None;
    QTest::newRow("128 scans") << manyScans(square) << bounds << Fault::TooManyScans
                               << Fault::TooManyScans;
    // The same 128 scans pass once the second limit is raised to 200, so the refusal above comes
    // from the count and not from the picture.
    QTest::newRow("128 scans, 200 allowed")
        << manyScans(square) << BoundedJpeg::Limits { 4096, 200, 2000 } << Fault::None
        << Fault::None;
    // The two steps give different reasons for the same bytes: too many scans by the markers,
    // damaged data by decoding.
    QTest::newRow("last scan repeated")
        << repeatedLastScan(square, 200) << bounds << Fault::TooManyScans << Fault::Damaged;
    QTest::newRow("truncated") << jpeg.left(jpeg.size() / 2) << bounds << Fault::Damaged
                               << Fault::Damaged;
    // 4096 is still within the limit, so the markers pass. The data was made for 64 by 48 and
    // cannot fill that size, which shows when it is decoded. One pixel more in width is refused by
    // both steps.
    QTest::newRow("declares 4096 by 4096")
        << declaringSize(jpeg, 4096, 4096) << bounds << Fault::None << Fault::Damaged;
    QTest::newRow("declares 4097 wide")
        << declaringSize(jpeg, 4097, 48) << bounds << Fault::TooLarge << Fault::TooLarge;
    // A time limit of 0 stops the decoding but not the marker step.
    QTest::newRow("no time left") << jpeg << BoundedJpeg::Limits { 4096, 100, 0 } << Fault::None
                                  << Fault::TooSlow;
}

void BoundedJpegTest::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(BoundedJpeg::Limits, limits);
    QFETCH(Fault, byMarkers);
    QFETCH(Fault, byDecoding);
    QCOMPARE_EQ(BoundedJpeg::precheck(bytes, limits), byMarkers);
    QCOMPARE_EQ(BoundedJpeg::check(bytes, limits), byDecoding);
    Fault fault;
    // rewrite must agree with check: a result exactly when there is no fault. The call also has to
    // come before the next comparison, as it fills in fault, including Fault::None on success.
    QCOMPARE_EQ(BoundedJpeg::rewrite(bytes, &fault, limits).has_value(), byDecoding == Fault::None);
    QCOMPARE_EQ(fault, byDecoding);
}

void BoundedJpegTest::rewriteIsPlainSequential_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("progressive") << HostileJpegs::manyScans(HostileJpegs::texture(64, 64));
    // A big, detailed picture at quality 98 makes a long output, so writing has to go on past one
    // buffer.
    QTest::newRow("larger than the first output buffer")
        << HostileJpegs::plain(HostileJpegs::texture(800, 600), 98);
}

// The file comes out sequential, in one scan, with the same pixels.
void BoundedJpegTest::rewriteIsPlainSequential()
{
    QFETCH(QByteArray, bytes);
    Fault fault;
    // The progressive row has 128 scans, which the default limits refuse, hence the 200.
    const auto written = BoundedJpeg::rewrite(bytes, &fault, { 4096, 200, 2000 });
    QVERIFY(written);
    // FF C0 opens a baseline frame, where a progressive file has FF C2. Inside scan data an FF
    // byte is followed by a zero or a restart marker, so counting FF DA counts scan headers.
    QVERIFY(written->contains("\xFF\xC0"));
    QCOMPARE_EQ(written->count("\xFF\xDA"), 1);
    QVERIFY(written->endsWith("\xFF\xD9"));
    // Compared pixel for pixel, with no tolerance for a second lossy encoding.
    QCOMPARE_EQ(QImage::fromData(*written), QImage::fromData(bytes));
}

QTEST_GUILESS_MAIN(BoundedJpegTest)
#include "tst_boundedjpeg.moc"
