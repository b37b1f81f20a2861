#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace fonts {

namespace {

bool add(const QString &resource, const QString &family)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return false;
    QFont::insertSubstitution(family, families.first());
    return true;
}

} // namespace

bool registerEmbedded()
{
    const bool regular = add(u":/velunor/fonts/Roboto-Regular.ttf"_s, u"RobotoRegular"_s);
    const bool bold = add(u":/velunor/fonts/Roboto-Bold.ttf"_s, u"RobotoBold"_s);
    if (regular)
        QGuiApplication::setFont(QFont(u"RobotoRegular"_s));
    return regular && bold;
}

} // namespace fonts
