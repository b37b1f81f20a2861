/*
 * Turns the three build-time macros, which must be string literals, into Settings.
 */
#include "settings.h"

#include "buildconfig.h"

Settings Settings::fromBuild()
{
    return { QUrl(QStringLiteral(VELUNOR_SERVICE_URL)), QStringLiteral(VELUNOR_MEDIA_HOST),
        QStringLiteral(VELUNOR_SITE_NAME) };
}
