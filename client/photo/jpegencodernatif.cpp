/*
 * Compresses a picture into JPEG bytes in memory with libjpeg. encode() prepares packed RGB rows
 * and copies the result, while compress() drives the library and returns false when jumpOnError()
 * jumps back into it.
 */
#include "jpegencodernatif.h"

#include "photolog.h"

#include <QElapsedTimer>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

using namespace Qt::StringLiterals;

namespace {

// libjpeg's default error handler exits the process; this one jumps back instead.
struct ErrorManager {
    // Must stay the first member: libjpeg only knows the address of base, and jumpOnError() casts
    // it back to the whole structure.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so this ends in a jump. The message is formatted
// first, while the failed state is still there.
void jumpOnError(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX] = {};
    info->err->format_message(info, message);
    qCWarning(lcPhoto) << "Encodage JPEG impossible :" << message;
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Kept free of C++ objects: a longjmp out of it must not skip destructors.
bool compress(const QImage &rgb, int quality, unsigned char **out, unsigned long *outSize)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jumpOnError;
    // Armed before the first library call that can fail. setjmp() gives 0 on the way in and 1
    // after a jump, which leads to the cleanup.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // libjpeg brings the quality into 1 to 100; TRUE keeps the quantization tables within baseline
    // limits.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines() advances next_scanline, which ends the loop. Rows are fetched one by
    // one because QImage pads them to 4 bytes.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QByteArray JPEGEncoder_Natif::encode(const QImage &picture, int quality) const
{
    qCDebug(lcPhoto).noquote() << u"Encodage à %1..."_s.arg(quality);
    if (picture.isNull())
        return {};
    // Straight (not premultiplied) colours, then the alpha byte dropped.
    const QImage rgb
        = picture.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB888);
    QElapsedTimer timer;
    timer.start();
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const bool done = compress(rgb, quality, &buffer, &size);
    // This constructor copies the bytes, so the buffer can be freed afterwards.
    QByteArray jpeg
        = done ? QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size)) : QByteArray();
    std::free(buffer);
    qCDebug(lcPhoto).noquote() << u"Temps d'encodage : %1 secondes"_s.arg(timer.elapsed() / 1000.0);
    return jpeg;
}
