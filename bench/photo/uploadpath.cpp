/*
 * Runs a photo through one of two decode routes and encodes the result as Base64 JPEG, so their
 * costs can be compared. The reduced route drives the photo taker through its file chooser; the
 * full one calls the photo processing steps directly. Both aim at the same box and share the final
 * encoding.
 */
#include "uploadpath.h"

#include "base64lines.h"
#include "exifreader.h"
#include "filechooserrequest.h"
#include "jpegencodernatif.h"
#include "photoprocessing.h"
#include "prisedephoto.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QSize kBox(300, 300);

QImage throughTaker(const QString &path)
{
    Prise_de_Photo taker(true);
    taker.setLargeurMaxPhoto(kBox.width());
    taker.setHauteurMaxPhoto(kBox.height());
    taker.fromGalery();
    taker.fileChooser()->choose(path);
    return taker.bitmap();
}

QImage withFullDecode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray head = file.read(65536);
    // A file shorter than 65536 bytes is parsed as an empty head.
    if (head.size() < 65536)
        head.clear();
    const int rotation = ExifReader::rotationOf(ExifReader::parse(head));
    // Reading the head moved the position, and decoding has to start at the first byte.
    file.seek(0);
    const PhotoProcessing::Decoded decoded = PhotoProcessing::decode(&file);
    const auto plan = PhotoProcessing::plan(decoded.sourceSize, kBox, rotation);
    return plan ? PhotoProcessing::render(decoded.image, *plan) : decoded.image;
}

} // namespace

Upload runUpload(const QString &path, DecodeMode mode)
{
    const QImage picture = mode == DecodeMode::Reduced ? throughTaker(path) : withFullDecode(path);
    return { picture.size(), base64Lines(JPEGEncoder_Natif().encode(picture)) };
}
