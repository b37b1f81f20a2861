/*
 * Produces a test photo with no camera file: a synthetic picture is encoded to JPEG in memory,
 * then an EXIF segment holding the orientation is spliced in and the result is written to disk.
 * The pixels are not turned to match the orientation, so a reader has to apply the tag itself. A
 * failed encode returns before the output file is opened.
 */
#include "samplephoto.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>

#include <cmath>
#include <cstdlib>
#include <libexif/exif-data.h>

namespace {

QByteArray orientationBlock(int orientation)
{
    ExifData *data = exif_data_new();
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    ExifEntry *entry = exif_entry_new();
    // The entry joins its directory before it is initialised, because libexif finds the byte order
    // through the entry's parent.
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, ExifShort(orientation));
    // The directory holds its own reference, so this drops just the local one.
    exif_entry_unref(entry);
    unsigned char *bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    QByteArray block(reinterpret_cast<const char *>(bytes), size);
    std::free(bytes);
    exif_data_unref(data);
    return block;
}

QImage photoLike(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same pixels for the same dimensions, which keeps runs comparable.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            const int grain = int(random.bounded(24u)) - 12;
            const int r = int(128 + 100 * std::sin(6 * u + 2 * v)) + grain;
            const int g = int(128 + 90 * std::cos(5 * v - 3 * u)) + grain;
            const int b = int(110 + 80 * std::sin(9 * u * v)) + grain;
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return picture;
}

} // namespace

bool writeSamplePhoto(const QString &path, int width, int height, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    if (!writer.write(photoLike(width, height)))
        return false;
    const QByteArray exif = orientationBlock(orientation);
    QByteArray segment("\xFF\xE1\0\0", 4);
    // The big-endian segment length counts its own two bytes but not the marker: a 100-byte block
    // is stored as 102.
    qToBigEndian<quint16>(quint16(exif.size() + 2), segment.data() + 2);
    // Offset 2 is just past the JPEG start marker, which has to stay first.
    jpeg.insert(2, segment + exif);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}
