#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace fonts {

namespace {

/// The family that the face at that resource registered, or an empty text.
QString add(const QString &resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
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
