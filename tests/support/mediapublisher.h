#pragma once

#include "mediaconnection.h"
#include "outgoingstream.h"

#include <QSignalSpy>

#include <memory>

/// A member on camera: connected to the media server at `host` with his token, publishing
/// `source` under his own name. Null when he is not publishing within `waitMs`.
inline std::unique_ptr<MediaConnection> onCamera(const QString &host, const QByteArray &token,
    const QString &pseudo, MediaSource *source, int waitMs)
{
    auto connection = std::make_unique<MediaConnection>();
    QSignalSpy connected(connection.get(), &MediaConnection::connected);
    connection->connectTo(MediaConnection::address(host), token);
    if (!connected.wait(waitMs))
        return {};
    OutgoingStream *own = connection->publish(pseudo, source);
    if (!own || !QSignalSpy(own, &OutgoingStream::publishing).wait(waitMs))
        return {};
    return connection;
}
