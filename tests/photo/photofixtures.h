#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

class Prise_de_Photo;

namespace Fixtures {

/// Where an EXIF tag goes: libexif's directory numbering.
enum class Dir { Primary = 0, Thumbnail = 1, Exif = 2 };

struct Tag {
    Dir dir;
    int orientation = 0; // an Orientation tag when above 0
    bool makerNote = false; // a MakerNote beside an ExifVersion tag
};

/// An EXIF block ("Exif\0\0" and its TIFF data) holding the given tags.
QByteArray exifBlock(const QList<Tag> &tags);
/// A JPEG file of the picture with the block as its APP1 segment, right after SOI.
QByteArray jpegWithExif(const QImage &picture, const QByteArray &exif = {}, int quality = 90);
/// The same file grown with comment segments to exactly the given size.
QByteArray padded(const QByteArray &jpeg, int size);

/// A grey picture whose top left corner carries a red mark.
QImage markedPicture(int width, int height);
enum class Corner { TopLeft, TopRight, BottomRight, BottomLeft, None };
/// Which corner of a picture carries the red mark.
Corner markedCorner(const QImage &picture);
/// Mean absolute difference of the colour channels of two pictures of the same size.
double meanDifference(const QImage &a, const QImage &b);

/// A photo taker as the profile editor makes it: processing on, a 300 by 300 box.
std::unique_ptr<Prise_de_Photo> uploadTaker();

QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes);

/// Records what the photo components log while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    QStringList messages(QtMsgType type) const;

private:
    QtMessageHandler m_previous;
};

} // namespace Fixtures

Q_DECLARE_METATYPE(Fixtures::Corner)
