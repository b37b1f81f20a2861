/*
 * Turns a block of EXIF bytes into a map from tag name to value through libexif. parse() walks the
 * directories in a fixed order and inserts by name; valueOf() gives an entry as a number where
 * integerOf() can and as text otherwise. The orientation code is then replaced by degrees, so
 * rotationOf() expects a map that parse() has already converted, not raw tags.
 */
#include "exifreader.h"

#include <array>
#include <libexif/exif-data.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct ExifDataDeleter {
    void operator()(ExifData *data) const { exif_data_unref(data); }
};

// Primary, Exif, GPS, interoperability, thumbnail: the later wins when names meet.
constexpr std::array kWalkOrder { EXIF_IFD_0, EXIF_IFD_EXIF, EXIF_IFD_GPS,
    EXIF_IFD_INTEROPERABILITY, EXIF_IFD_1 };

std::optional<qint64> integerOf(const ExifEntry *entry, ExifByteOrder order)
{
    // Only single integers become numbers. An entry with several components, such as a GPS
    // latitude of three rationals, ends up as text in valueOf().
    if (entry->components != 1 || !entry->data)
        return std::nullopt;
    switch (entry->format) {
    case EXIF_FORMAT_BYTE:
        return entry->data[0];
    case EXIF_FORMAT_SBYTE:
        return static_cast<signed char>(entry->data[0]);
    case EXIF_FORMAT_SHORT:
        return exif_get_short(entry->data, order);
    case EXIF_FORMAT_SSHORT:
        return exif_get_sshort(entry->data, order);
    case EXIF_FORMAT_LONG:
        return exif_get_long(entry->data, order);
    case EXIF_FORMAT_SLONG:
        return exif_get_slong(entry->data, order);
    default:
        return std::nullopt;
    }
}

QVariant valueOf(ExifEntry *entry, ExifByteOrder order)
{
    if (const auto number = integerOf(entry, order))
        return *number;
    // Zeroed, so the text is empty if libexif writes nothing; the size passed below caps long
    // values.
    char text[1024] = {};
    exif_entry_get_value(entry, text, sizeof text);
    return QString::fromUtf8(text).trimmed();
}

} // namespace

namespace ExifReader {

int rotationForOrientation(int orientation)
{
    // Only an angle is kept: 3 and 4 both give 180, while 1, 2 and unknown codes give 0. render()
    // rotates by the negated value, so code 6, stored as -90, is drawn a quarter turn clockwise.
    switch (orientation) {
    case 3:
    case 4:
        return 180;
    case 5:
    case 6:
        return -90;
    case 7:
    case 8:
        return 90;
    default:
        return 0;
    }
}

int rotationOf(const std::optional<QVariantMap> &exif)
{
    // A missing tag reads as an invalid QVariant, whose toInt() is 0, so it counts as upright too.
    return exif ? exif->value(u"Orientation"_s).toInt() : 0;
}

std::optional<QVariantMap> parse(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new());
    // Read the tags as written: no invented defaults, no unknown tags dropped.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    // A block the reader refuses (no Exif marker, lengths beyond the bytes) leaves every
    // directory empty, which gives the empty record.
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
        static_cast<unsigned int>(bytes.size()));
    const ExifByteOrder order = exif_data_get_byte_order(data.get());

    QVariantMap tags;
    for (const ExifIfd ifd : kWalkOrder) {
        const ExifContent *content = data->ifd[ifd];
        for (unsigned int i = 0; content && i < content->count; ++i) {
            ExifEntry *entry = content->entries[i];
            const char *name = exif_tag_get_name_in_ifd(entry->tag, ifd);
            // A tag without a name in this directory has no key to be stored under.
            if (!name || qstrcmp(name, "MakerNote") == 0)
                continue;
            tags.insert(QString::fromLatin1(name), valueOf(entry, order));
        }
    }
    // Converted once, after the walk has settled which value stays; a picture without the tag gets
    // no key.
    if (tags.contains(u"Orientation"_s))
        tags[u"Orientation"_s] = rotationForOrientation(tags.value(u"Orientation"_s).toInt());
    return tags;
}

} // namespace ExifReader
