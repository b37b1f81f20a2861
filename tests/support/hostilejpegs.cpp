/*
 * Makes JPEG test files in memory, some by steering libjpeg's scan order in encode(), others by
 * cutting and joining the bytes of a finished file. The second kind finds its places by marker and
 * fixed offset, so it relies on the layout of the input: the two-byte start marker first and, for
 * declaringSize(), a baseline frame header.
 */
#include "hostilejpegs.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace HostileJpegs {

namespace {

// Test fixtures only: a libjpeg error aborts the test program.
QByteArray encode(const QImage &picture, const std::vector<jpeg_scan_info> &script, bool grey)
{
    const QImage rows
        = picture.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(rows.width());
    c.image_height = JDIMENSION(rows.height());
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (script.empty()) {
        jpeg_simple_progression(&c);
    } else {
        // Set after jpeg_set_defaults(), which clears the scan script; libjpeg keeps the pointer,
        // so the vector has to outlive the compression.
        c.scan_info = script.data();
        c.num_scans = int(script.size());
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uchar *>(rows.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Copied out before free(): libjpeg allocated this buffer, and jpeg_destroy_compress() does
    // not release it.
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    free(out);
    return bytes;
}

QByteArray segment(uchar marker, const QByteArray &payload)
{
    QByteArray s("\xFF");
    s += char(marker);
    // The big-endian length counts its own two bytes but not the marker: a 24-byte payload gives
    // 26, written 00 1A.
    s += char((payload.size() + 2) >> 8);
    s += char((payload.size() + 2) & 0xFF);
    return s + payload;
}

void putWords(QByteArray &b, std::initializer_list<quint16> words)
{
    for (quint16 w : words) {
        b += char(w & 0xFF);
        b += char(w >> 8);
    }
}

// A little-endian TIFF block: the primary directory points to a GPS directory holding a
// latitude, 48 deg 51 min north.
QByteArray gpsExif()
{
    QByteArray b("Exif\0\0II*\0", 10);
    // Offsets count from the II, after the six bytes of Exif and its two nulls. The header ends at
    // 8, the first directory takes 2 + 12 + 4 bytes up to 26, and the GPS directory 2 + 24 + 4 up
    // to 56.
    putWords(b, { 8, 0 }); // first directory at 8
    putWords(b, { 1, 0x8825, 4, 1, 0, 26, 0, 0, 0 }); // GPS directory at 26; no next
    putWords(b, { 2, 0x0001, 2, 2, 0, 'N', 0 }); // latitude ref "N"
    putWords(b, { 0x0002, 5, 3, 0, 56, 0, 0, 0 }); // latitude: three rationals at 56
    putWords(b, { 48, 0, 1, 0, 51, 0, 1, 0, 0, 0, 1, 0 });
    return b;
}

} // namespace

QImage texture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = (x * 7 + y * 3 + (x * y) % 23) & 0xFF;
            image.setPixel(x, y, qRgb(v, (v * 3) & 0xFF, 255 - v));
        }
    }
    return image;
}

QByteArray plain(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    return bytes;
}

QByteArray manyScans(const QImage &picture)
{
    std::vector<jpeg_scan_info> script { { 1, { 0 }, 0, 0, 0, 1 }, { 1, { 0 }, 0, 0, 1, 0 } };
    // Step 0 sends a coefficient without its lowest bit and step 1 adds that bit: 2 scans for the
    // DC term and 2 x 63 here make 128.
    for (int step : { 0, 1 }) {
        for (int k = 1; k < 64; ++k)
            script.push_back({ 1, { 0 }, k, k, step, 1 - step });
    }
    return encode(picture, script, true);
}

QByteArray repeatedLastScan(const QImage &picture, int repeats)
{
    const QByteArray file = encode(picture, {}, false);
    // Coded data cannot hold FF DA, so the last match is a real scan header; the copies reuse the
    // Huffman tables defined ahead of it.
    const qsizetype lastScan = file.lastIndexOf("\xFF\xDA");
    const qsizetype end = file.size() - 2; // the end marker
    const QByteArray scan = file.mid(lastScan, end - lastScan);
    return file.left(end) + scan.repeated(repeats) + file.right(2);
}

QByteArray withGpsCommentAndTrailer(const QByteArray &jpeg)
{
    return jpeg.left(2) + segment(0xE1, gpsExif()) + segment(0xFE, GpsComment) + jpeg.mid(2)
        + Trailer;
}

QByteArray declaringSize(const QByteArray &jpeg, int width, int height)
{
    QByteArray bytes = jpeg;
    // A progressive file has FF C2 instead. After the marker come two length bytes and one for
    // precision, which puts the height at 5 and the width at 7.
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    qToBigEndian(quint16(height), bytes.data() + frame + 5);
    qToBigEndian(quint16(width), bytes.data() + frame + 7);
    return bytes;
}

} // namespace HostileJpegs
