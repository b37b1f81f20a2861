#pragma once

#include <QString>

/// The media server's address: header-only, so that the client core, which loads the media
/// layer only with the first connection, names the server the way the layer does.
namespace mediaaddress {

/// The media server's address with the application path: a bare host means "rtmp://", an
/// address with its scheme (rtmps://host:port) is kept as given.
inline QString of(const QString &host)
{
    const QString server
        = host.contains(QStringLiteral("://")) ? host : QStringLiteral("rtmp://") + host;
    return server + QStringLiteral("/mivra/enregistrements");
}

} // namespace mediaaddress
