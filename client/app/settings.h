#pragma once

#include <QString>
#include <QUrl>

/// The client's three settings. They are compiled in; tests build their own.
struct Settings {
    QUrl serviceUrl; ///< base address of the web server's operations
    QString mediaHost; ///< IPv4 address of the media server
    QString siteName; ///< shown as the sign-in screen's title

    static Settings fromBuild();
};
