/*
 * Checks how ExifReader turns the bytes of a picture into a record of tags and a rotation. The
 * tests build small JPEG files with the Fixtures helpers, parse them and compare the Orientation
 * entry, which holds degrees rather than the stored tag value. Two kinds of failure are told
 * apart: unusable bytes give an empty record, no bytes give no record, and rotationOf answers 0
 * for both.
 */
#include "exifreader.h"
#include "photofixtures.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

class TestExifReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orientationToRotation_data();
    void orientationToRotation();
    void laterDirectoryWins_data();
    void laterDirectoryWins();
    void makerNoteSkipped();
    void unusableBytes_data();
    void unusableBytes();
    void noBytesGiveNoRecord();
};

void TestExifReader::orientationToRotation_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("rotation");
    // Mirrored orientations get their turn without the mirroring: 5 reads like 6, and 7 like 8.
    // Orientation 6, upright after a clockwise quarter turn, gives -90. Values outside 1 to 8,
    // here 9 and 300, give 0.
    const QList<QPair<int, int>> table { { 1, 0 }, { 2, 0 }, { 3, 180 }, { 4, 180 }, { 5, -90 },
        { 6, -90 }, { 7, 90 }, { 8, 90 }, { 9, 0 }, { 300, 0 } };
    for (const auto &[orientation, rotation] : table)
        QTest::addRow("%d", orientation) << orientation << rotation;
}

void TestExifReader::orientationToRotation()
{
    QFETCH(int, orientation);
    QFETCH(int, rotation);
    const QByteArray jpeg
        = jpegWithExif(markedPicture(16, 8), exifBlock({ { Dir::Primary, orientation } }));
    const auto exif = ExifReader::parse(jpeg);
    QVERIFY(exif);
    QCOMPARE(exif->value(u"Orientation"_s), QVariant(rotation));
    QCOMPARE(ExifReader::rotationOf(exif), rotation);
}

void TestExifReader::laterDirectoryWins_data()
{
    QTest::addColumn<QList<Tag>>("tags");
    QTest::addColumn<int>("rotation");
    QTest::newRow("thumbnail replaces primary")
        << QList<Tag> { { Dir::Primary, 6 }, { Dir::Thumbnail, 3 } } << 180;
    // A rotation of 0 from the thumbnail still counts as a value and replaces the 90 of the
    // primary directory.
    QTest::newRow("thumbnail upright replaces primary turn")
        << QList<Tag> { { Dir::Primary, 8 }, { Dir::Thumbnail, 1 } } << 0;
    QTest::newRow("thumbnail alone") << QList<Tag> { { Dir::Thumbnail, 6 } } << -90;
}

void TestExifReader::laterDirectoryWins()
{
    QFETCH(QList<Tag>, tags);
    QFETCH(int, rotation);
    const auto exif = ExifReader::parse(jpegWithExif(markedPicture(16, 8), exifBlock(tags)));
    QVERIFY(exif);
    QCOMPARE(exif->value(u"Orientation"_s), QVariant(rotation));
}

void TestExifReader::makerNoteSkipped()
{
    const QByteArray block = exifBlock({ { Dir::Primary, 6, true } });
    // Without this check, a fixture that had lost the note would let the test pass for nothing.
    QVERIFY(block.contains("VENDOR01"));
    const auto exif = ExifReader::parse(jpegWithExif(markedPicture(16, 8), block));
    QVERIFY(exif);
    // The Exif directory was walked (its version is there) but its maker note left out.
    QVERIFY(exif->contains(u"ExifVersion"_s));
    QVERIFY(!exif->contains(u"MakerNote"_s));
    QCOMPARE(exif->value(u"Orientation"_s), QVariant(-90));
}

void TestExifReader::unusableBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray block = exifBlock({ { Dir::Primary, 6 } });
    const QByteArray jpeg = jpegWithExif(markedPicture(16, 8), block);

    QByteArray beyond = jpeg;
    // The first directory's offset, 4 bytes into the TIFF header (after SOI, the APP1 marker
    // and length, "Exif\0\0"), made to point past the end.
    const qsizetype tiff = 2 + 4 + 6;
    // Guards the fixed offset 2 + 4 + 6 = 12 before the bytes behind it are changed.
    QCOMPARE(jpeg.mid(tiff, 4), QByteArray("II*\0", 4));
    // The block is little-endian, so F0 FF reads as 0xFFF0, or 65520, far past the end of so small
    // a file.
    beyond[tiff + 4] = char(0xF0);
    beyond[tiff + 5] = char(0xFF);

    QTest::newRow("directory beyond the bytes") << beyond;
    // Cuts in the middle of the block, so the APP1 length promises more bytes than follow.
    QTest::newRow("block cut short") << jpeg.left(jpeg.indexOf("Exif") + block.size() / 2);
    QTest::newRow("jpeg without exif") << jpegWithExif(markedPicture(16, 8));
    QTest::newRow("not a picture") << QByteArray("plain text, not a picture at all");
}

void TestExifReader::unusableBytes()
{
    QFETCH(QByteArray, bytes);
    const auto exif = ExifReader::parse(bytes);
    QVERIFY(exif);
    QCOMPARE(*exif, QVariantMap());
    QCOMPARE(ExifReader::rotationOf(exif), 0);
}

void TestExifReader::noBytesGiveNoRecord()
{
    QCOMPARE(ExifReader::parse({}), std::nullopt);
    // A missing record is accepted, so callers can pass on the result of parse unchecked.
    QCOMPARE(ExifReader::rotationOf(std::nullopt), 0);
}

QTEST_GUILESS_MAIN(TestExifReader)
#include "tst_exifreader.moc"
