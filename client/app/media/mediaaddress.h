#pragma once

#include <QString>

/// The media server's address: header-only, so that the client core, which loads the media
/// layer only with the first connection, names the server the way the layer does.
namespace mediaaddress {

/// "rtmp://" + the media server's host + the application path.
inline QString of(const QString &host)
{
    return QStringLiteral("rtmp://") + host + QStringLiteral("/mivra/enregistrements");
}

} // namespace mediaaddress
