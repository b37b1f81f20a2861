#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

using namespace Qt::StringLiterals;

namespace fonts {

namespace {

/// The family that the face at that resource registered, or an empty text. The faces are
/// stored uncompressed and handed over in place: given a path, the font database reads a copy
/// of each face into the heap and keeps it.
QString add(const QString &resource)
{
    const QResource face(resource);
    const QByteArray bytes = face.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char *>(face.data()), face.size())
        : face.uncompressedData();
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    return QFontDatabase::applicationFontFamilies(id).value(0);
}

} // namespace

bool registerEmbedded()
{
    const QString regular = add(u":/velunor/fonts/Roboto-Regular.ttf"_s);
    if (!regular.isEmpty()) {
        QFont::insertSubstitution(u"RobotoRegular"_s, regular);
        QGuiApplication::setFont(QFont(u"RobotoRegular"_s));
    }
    // The bold copy carries its own family: a substitution would resolve to the regular face.
    const bool bold = add(u":/velunor/fonts/RobotoBold.ttf"_s) == "RobotoBold"_L1;
    return !regular.isEmpty() && bold;
}

} // namespace fonts
