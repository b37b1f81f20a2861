/*
 * Works out the screen diagonal, device type and system name that the pop-up uses for its
 * placement. computeFrom() reads a real screen and passes its figures to compute(), which sets the
 * fields and then emits changed() once for all of them.
 */
#include "infoobject.h"

#include "utilitaires.h"

#include <QScreen>
#include <QSysInfo>

#include <cmath>

using namespace Qt::StringLiterals;

void infoObject::compute(QSize resolution, double dpi, QSize surface, const QString &manufacturer)
{
    const QSize size = surface.isEmpty() ? resolution : surface;
    const double d2 = double(size.width()) * size.width() + double(size.height()) * size.height();
    // For 1080x1920 at 400 dpi the diagonal is about 2203 / 400 = 5.51 inches, a smartphone. An
    // unknown dpi, passed as 0, gives 0 and so also a smartphone.
    const double diagonal = dpi > 0 ? std::sqrt(d2) / dpi : 0;
    m_screenSize = Utilitaires::floatVirgule(diagonal, 2);
    m_screenSizeCm = Utilitaires::floatVirgule(diagonal * 2.54, 2);
    // The unrounded diagonal decides: 6.004 is stored as 6 but counts as a tablette.
    m_type = diagonal > 6 ? u"tablette"_s : u"smartphone"_s;
    m_os = osFrom(manufacturer);
    Q_EMIT changed();
}

void infoObject::computeFrom(const QScreen *screen, QSize surface)
{
    if (!screen)
        return compute({}, 0, surface, manufacturer());
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    compute(pixels, screen->physicalDotsPerInch(), surface, manufacturer());
}

// The first match wins, and a text with none of these words counts as Desktop.
QString infoObject::osFrom(const QString &manufacturer)
{
    const QString text = manufacturer.toLower();
    if (text.contains("android"_L1))
        return u"Android"_s;
    if (text.contains("ipad"_L1) || text.contains("iphone"_L1) || text.contains("apple"_L1))
        return u"iOs"_s;
    if (text.contains("winchester"_L1))
        return u"Blackberry"_s;
    return u"Desktop"_s;
}

QString infoObject::manufacturer()
{
#if defined(Q_OS_IOS)
    return u"Apple "_s + QSysInfo::prettyProductName();
#else
    return QSysInfo::productType() + u" "_s + QSysInfo::prettyProductName();
#endif
}
