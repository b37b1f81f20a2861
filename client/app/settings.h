#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTextStream;

/// The client's three settings. They are compiled in; the service address and the media host
/// can be replaced when the program starts; tests build their own.
struct Settings {
    QUrl serviceUrl; ///< base address of the web server's operations
    QString mediaHost; ///< IPv4 address of the media server, or its rtmps://host:port
    QString siteName; ///< shown as the sign-in screen's title

    static Settings fromBuild();

    /// The built-in settings, overridden by the environment (`VELUNOR_SERVICE_URL`,
    /// `VELUNOR_MEDIA_HOST`) and then by the command line (`--service-url URL`,
    /// `--media-host HOST`). A refused value is explained on `errors` and the default stays.
    static Settings fromStart(
        const QStringList &arguments, const QProcessEnvironment &environment, QTextStream &errors);

    /// Reads the program's own arguments and environment once, before the first screen; what
    /// `atStart` returns afterwards (the built-in settings if never called).
    static void readStartOptions(const QStringList &arguments);
    static Settings atStart();
};
