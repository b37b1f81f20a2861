/*
 * Builds JPEG files with chosen EXIF tags and exact sizes, tells which way up a decoded picture
 * came out, and records log messages, all for the photo tests. A test picture starts in
 * markedPicture, is encoded by jpegWithExif with a block from exifBlock, may be grown by padded,
 * and reaches the disk through writeFile. Once the photo taker has processed it, markedCorner
 * finds the red mark again and so shows how the picture was turned. LogCapture installs a
 * process-wide message handler that writes to one shared list, so captures must not overlap: a new
 * one empties the list of the one before.
 */
#include "photofixtures.h"

#include "prisedephoto.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <cstdlib>
#include <cstring>
#include <libexif/exif-data.h>

namespace Fixtures {

namespace {

ExifEntry *addEntry(ExifData *data, ExifIfd ifd, ExifTag tag)
{
    // The entry joins its directory before it is initialized, because libexif finds the byte order
    // through the parent and leaves an entry without one untouched. The directory keeps its own
    // reference, so the returned pointer stays valid after the unref for as long as data lives.
    ExifEntry *entry = exif_entry_new();
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);
    exif_entry_unref(entry);
    return entry;
}

void addMakerNote(ExifData *data)
{
    // Filled by hand, because the payload is raw bytes with no default value. The memory comes
    // from malloc because libexif's default allocator releases it with free.
    ExifEntry *note = exif_entry_new();
    note->tag = EXIF_TAG_MAKER_NOTE;
    note->format = EXIF_FORMAT_UNDEFINED;
    note->components = note->size = 8;
    note->data = static_cast<unsigned char *>(std::malloc(8));
    std::memcpy(note->data, "VENDOR01", 8);
    exif_content_add_entry(data->ifd[EXIF_IFD_EXIF], note);
    exif_entry_unref(note);
}

QList<QPair<QtMsgType, QString>> &capturedLogs()
{
    // A function-local static, so the list exists as soon as the first message or capture needs
    // it.
    static QList<QPair<QtMsgType, QString>> logs;
    return logs;
}

QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Other categories are not recorded, but every message still goes on to the previous handler,
    // so the test output keeps it.
    if (qstrcmp(context.category, "velunor.photo") == 0)
        capturedLogs().append({ type, message });
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

QByteArray exifBlock(const QList<Tag> &tags)
{
    ExifData *data = exif_data_new();
    // With this option on, libexif may bring the tags into line with the specification. The
    // fixtures need just the tags that were asked for.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
    for (const Tag &tag : tags) {
        const auto ifd = static_cast<ExifIfd>(tag.dir);
        if (tag.orientation > 0) {
            ExifEntry *entry = addEntry(data, ifd, EXIF_TAG_ORIENTATION);
            // Must be the byte order set on the data above: written the other way round,
            // orientation 6 would read back as 0x0600, or 1536.
            exif_set_short(entry->data, EXIF_BYTE_ORDER_INTEL, ExifShort(tag.orientation));
        }
        // These two entries go to the Exif directory whatever tag.dir says; dir places the
        // orientation alone.
        if (tag.makerNote) {
            addEntry(data, EXIF_IFD_EXIF, EXIF_TAG_EXIF_VERSION);
            addMakerNote(data);
        }
    }
    unsigned char *bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    // The constructor copies the bytes, so libexif's buffer can be freed right after.
    QByteArray block(reinterpret_cast<const char *>(bytes), size);
    std::free(bytes);
    exif_data_unref(data);
    return block;
}

QByteArray jpegWithExif(const QImage &picture, const QByteArray &exif, int quality)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(picture);
    if (exif.isEmpty())
        return jpeg;
    // APP1 marker and an empty length field. The explicit count of 4 keeps the two zero bytes,
    // which would otherwise end the literal.
    QByteArray segment("\xFF\xE1\0\0", 4);
    // The length counts its own two bytes but not the marker: a block of 100 bytes gives 102. It
    // has 16 bits, so a block may hold at most 65533 bytes.
    qToBigEndian<quint16>(quint16(exif.size() + 2), segment.data() + 2);
    return jpeg.insert(2, segment + exif);
}

QByteArray padded(const QByteArray &jpeg, int size)
{
    qsizetype at = 2;
    // Comments go behind an APP1 segment so that the EXIF block stays first. The segment length
    // counts from offset 4: a length of 102 puts the next segment at 106.
    if (jpeg.mid(2, 2) == "\xFF\xE1")
        at = 4 + qFromBigEndian<quint16>(jpeg.constData() + 4);
    QByteArray result = jpeg;
    qsizetype missing = size - jpeg.size();
    // The smallest comment segment is 4 bytes, marker and length, so a gap of 1 to 3 bytes cannot
    // be filled, and a file cannot shrink.
    Q_ASSERT(missing == 0 || missing >= 4);
    while (missing > 0) {
        // With 60006 bytes missing, a payload of 60000 would leave 2, so 59996 is taken. That
        // leaves 6, filled by a last segment with a payload of 2.
        const qsizetype payload = std::min<qsizetype>(missing - 4, 60000);
        // Never leave a remainder too small for a segment of its own.
        const qsizetype take
            = (missing - 4 - payload > 0 && missing - 4 - payload < 4) ? payload - 4 : payload;
        QByteArray segment("\xFF\xFE\0\0", 4);
        qToBigEndian<quint16>(quint16(take + 2), segment.data() + 2);
        result.insert(at, segment + QByteArray(take, 'p'));
        missing -= take + 4;
    }
    return result;
}

QImage markedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(128, 128, 128));
    QPainter painter(&picture);
    // The mark covers a quarter of each side, so the points markedCorner samples, a twentieth of
    // the way in, lie well inside it.
    painter.fillRect(0, 0, std::max(2, width / 4), std::max(2, height / 4), Qt::red);
    return picture;
}

// Samples one point near each corner. For 300 by 200 the inset is 15 and 10, so the points are
// (15, 10), (284, 10), (284, 189) and (15, 189).
Corner markedCorner(const QImage &picture)
{
    const int dx = std::max(1, picture.width() / 20);
    const int dy = std::max(1, picture.height() / 20);
    const QList<QPair<Corner, QPoint>> corners {
        { Corner::TopLeft, { dx, dy } },
        { Corner::TopRight, { picture.width() - 1 - dx, dy } },
        { Corner::BottomRight, { picture.width() - 1 - dx, picture.height() - 1 - dy } },
        { Corner::BottomLeft, { dx, picture.height() - 1 - dy } },
    };
    Corner found = Corner::None;
    for (const auto &[corner, point] : corners) {
        const QColor c = picture.pixelColor(point);
        // Limits instead of an exact red, since JPEG coding and scaling shift the colours. The
        // grey of 128 stays clearly below 180.
        if (c.red() > 180 && c.green() < 90 && c.blue() < 90) {
            // Two red corners mean the picture is not a turned marked picture, so no corner is
            // reported.
            if (found != Corner::None)
                return Corner::None;
            found = corner;
        }
    }
    return found;
}

// Both pictures are brought to the same pixel format first, so alpha and storage do not count. The
// result runs from 0 for equal pictures to 255 for black against white.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

std::unique_ptr<Prise_de_Photo> uploadTaker()
{
    auto taker = std::make_unique<Prise_de_Photo>(true);
    taker->setLargeurMaxPhoto(300);
    taker->setHauteurMaxPhoto(300);
    return taker;
}

QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QString path = QDir(dir).filePath(name);
    QFile file(path);
    // A short write counts as a failure too; the run stops there instead of testing a partial
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

LogCapture::LogCapture()
{
    // Emptied before the handler goes in, so the list holds messages from this capture on.
    capturedLogs().clear();
    g_previous = qInstallMessageHandler(capture);
    m_previous = g_previous;
}

LogCapture::~LogCapture()
{
    // The former handler is put back before g_previous is cleared, so capture is no longer
    // installed when its forwarding target goes.
    qInstallMessageHandler(m_previous);
    g_previous = nullptr;
}

QStringList LogCapture::messages() const
{
    QStringList all;
    for (const auto &[type, message] : capturedLogs())
        all.append(message);
    return all;
}

QStringList LogCapture::messages(QtMsgType wanted) const
{
    QStringList some;
    for (const auto &[type, message] : capturedLogs()) {
        if (type == wanted)
            some.append(message);
    }
    return some;
}

} // namespace Fixtures
