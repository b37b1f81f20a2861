#pragma once

#include "incomingstream.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>

class MediaSource;
class OutgoingStream;
class QVideoSink;
class RtmpSession;

/// One screen's connection to the media server, with the streams it publishes and plays.
/// Streams can be set up only once the server has answered NetConnection.Connect.Success;
/// every other status is only passed on.
class MediaConnection : public QObject {
    Q_OBJECT
public:
    /// The media server's address + the application path: `host` is "rtmp://" or "rtmps://"
    /// and host[:port], or a bare host[:port] for rtmp://.
    static QString address(const QString &host);
    /// The address of the stream `name`, with `?token=` and the session token when there is
    /// one: the media server passes that query on to the service, which lets a member publish
    /// only under the token's own pseudonym and play only when signed in. The name (a
    /// pseudonym) is percent-encoded so that no character of it can reach beyond the stream's
    /// own name, into the query above all.
    static QByteArray streamUrl(
        const QString &address, const QString &name, const QByteArray &token);

    using QObject::QObject;
    ~MediaConnection() override;

    /// Connects to the media server; the streams set up afterwards carry `token`, the member's
    /// session token (which is never logged).
    void connectTo(const QString &address, const QByteArray &token);
    bool isConnected() const { return m_connected; }

    /// Publishes `source` live under `name`; null unless connected and the source has video.
    OutgoingStream *publish(const QString &name, MediaSource *source);
    /// Publishes the device's camera (see DeviceSource::chooseCamera) and default microphone,
    /// showing the camera in `preview` when given; null, publishing nothing, when the device
    /// has no camera.
    OutgoingStream *publishCamera(const QString &name, QVideoSink *preview = nullptr);
    /// Plays the live stream `name` into `sink` at `size`, with or without its sound; null
    /// unless connected.
    IncomingStream *play(const QString &name, QVideoSink *sink, QSize size,
        IncomingStream::Sound sound = IncomingStream::Sound::Played);

    /// Closes the published streams, then the played ones, then the connection. A screen that
    /// needs another order closes its streams itself first (each stream's close() ends it on
    /// the server); those are skipped here.
    void close();

Q_SIGNALS:
    /// Every NetConnection status, success or not, for the log.
    void statusChanged(const QString &code);
    /// NetConnection.Connect.Success: the only status a screen acts upon.
    void connected();
    void closed();

private:
    void onStatus(const QString &code);
    /// Forgets the streams already deleted (a slot whose stream was replaced).
    void prune();

    QString m_address;
    QByteArray m_token;
    RtmpSession *m_session = nullptr;
    bool m_connected = false;
    QList<QPointer<OutgoingStream>> m_published;
    QList<QPointer<IncomingStream>> m_played;
};
