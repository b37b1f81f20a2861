/*
 * Encodes generated pictures with JPEGEncoder_Natif and checks the bytes from two sides: libjpeg
 * reads the raw header, and Qt's own JPEG decoder turns the data back into a picture to compare
 * with the source. The remaining tests cover alpha, the quality setting, the logged lines and the
 * null picture. No files are involved, as the pictures are built in memory.
 */
#include "jpegencodernatif.h"
#include "photofixtures.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <jpeglib.h>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

struct Header {
    int width = 0;
    int height = 0;
    int components = 0;
};

Header readHeader(const QByteArray &jpeg)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // jpeg_create_decompress() reports its own errors through info.err, so the handler must be in
    // place first. The standard handler ends the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()),
        static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    const Header header { int(info.image_width), int(info.image_height), info.num_components };
    jpeg_destroy_decompress(&info);
    return header;
}

// Smooth colour ramps with a half-transparent band, the kind the box drawing produces.
QImage rampPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        // As x stays below width, a ramp tops out at 254: at width 300, x = 299 gives 255 * 299 /
        // 300 = 254. A one-pixel picture gets 0.
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(255 * x / width, 255 * y / height, 160));
    }
    return picture;
}

} // namespace

class TestJpegEncoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesBackAlike_data();
    void decodesBackAlike();
    void alphaIsDropped();
    void qualityIsUsed();
    void logsQualityAndTime();
    void nullPictureGivesNothing();
};

void TestJpegEncoder::decodesBackAlike_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("upload") << QSize(300, 225);
    QTest::newRow("odd") << QSize(37, 301);
    QTest::newRow("one pixel") << QSize(1, 1);
}

void TestJpegEncoder::decodesBackAlike()
{
    QFETCH(QSize, size);
    const QImage source = rampPicture(size.width(), size.height());
    const QByteArray jpeg = JPEGEncoder_Natif().encode(source);
    // FF D8 opens a JPEG stream and FF D9 closes it, so a missing end marker shows data that was
    // not written out to the end.
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QVERIFY(jpeg.endsWith("\xFF\xD9"));

    const Header header = readHeader(jpeg);
    QCOMPARE(QSize(header.width, header.height), size);
    QCOMPARE(header.components, 3);

    const QImage back = QImage::fromData(jpeg, "JPEG");
    QCOMPARE(back.size(), size);
    QVERIFY2(meanDifference(source, back) < 3,
        qPrintable(QString::number(meanDifference(source, back))));
}

void TestJpegEncoder::alphaIsDropped()
{
    // Straight colours are kept where the picture is transparent, not darkened or blended.
    QImage source(64, 64, QImage::Format_ARGB32);
    source.fill(qRgba(40, 200, 90, 0));
    const QImage back = QImage::fromData(JPEGEncoder_Natif().encode(source), "JPEG");
    QCOMPARE(back.size(), source.size());
    QVERIFY(meanDifference(source.convertToFormat(QImage::Format_RGB32), back) < 3);
}

void TestJpegEncoder::qualityIsUsed()
{
    const QImage source = markedPicture(200, 150);
    QImage noisy = rampPicture(200, 150);
    // The temporary painter is destroyed at the end of this statement, which ends painting before
    // noisy is encoded. It copies a 50x40 piece onto the ramp's top-left corner.
    QPainter(&noisy).drawImage(0, 0, source, 0, 0, 50, 40);
    const JPEGEncoder_Natif encoder;
    QVERIFY(encoder.encode(noisy, 20).size() < encoder.encode(noisy, 95).size());
}

void TestJpegEncoder::logsQualityAndTime()
{
    LogCapture logs;
    // No quality is passed, so the 80 in the first logged line is the encoder's default.
    JPEGEncoder_Natif().encode(rampPicture(50, 50));
    const QStringList lines = logs.messages(QtDebugMsg);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), u"Encodage à 80..."_s);
    QVERIFY2(QRegularExpression(u"^Temps d'encodage : \\d+(\\.\\d+)? secondes$"_s)
                 .match(lines.at(1))
                 .hasMatch(),
        qPrintable(lines.at(1)));
}

void TestJpegEncoder::nullPictureGivesNothing()
{
    QVERIFY(JPEGEncoder_Natif().encode(QImage()).isEmpty());
}

QTEST_GUILESS_MAIN(TestJpegEncoder)
#include "tst_jpegencoder.moc"
