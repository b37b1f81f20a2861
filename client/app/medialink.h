#pragma once

#include <QObject>
#include <QSize>

/// A stream that a screen publishes or plays, as the screen holds it.
class MediaStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Where a stream stands after its connection broke: being set up again, or given up.
    enum class Recovery { None, Reconnecting, GaveUp };

    /// Pictures of the stream reach its area now; false before the first one, once they stop
    /// coming and once the stream is closed.
    bool isShowing() const { return m_showing; }
    /// Ends the stream and takes its picture away; nothing of it shows afterwards.
    virtual void close() = 0;
    /// None until its connection breaks; None again once its pictures are back.
    Recovery recovery() const { return m_recovery; }
    /// The stream of the connection of the moment that carries this one: itself, or for a
    /// stream kept across connections the one open now (null between two).
    virtual MediaStream *carrier() { return this; }

Q_SIGNALS:
    void showingChanged();
    void recoveryChanged();
    void carrierChanged();
    /// The stream ended before close(): the media server refused it or the connection to it
    /// broke. Nothing of it goes out or comes in any more.
    void stopped();

protected:
    void setShowing(bool showing)
    {
        if (showing == m_showing)
            return;
        m_showing = showing;
        Q_EMIT showingChanged();
    }
    void setRecovery(Recovery recovery)
    {
        if (recovery == m_recovery)
            return;
        m_recovery = recovery;
        Q_EMIT recoveryChanged();
    }

private:
    bool m_showing = false;
    Recovery m_recovery = Recovery::None;
};

/// One screen's connection to the media server, as the screens see it; the real one goes over
/// RTMP (RtmpMediaFactory), tests put a fake in its place.
class MediaLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    enum class Sound { Played, LeftOut };

    /// Connects as the signed-in member: the real link gives every stream the transport's
    /// session token, without which the media server takes and serves none.
    virtual void connectTo(const QString &address) = 0;
    /// connectTo() the media server named in the environment's settings.
    void connectToServer();
    virtual bool isConnected() const = 0;
    /// Publishes the device's camera, and its microphone when it has one, live under `name`,
    /// showing the camera in `preview` (a QVideoSink) when given; null when the device has no
    /// camera or the connection is not established.
    virtual MediaStream *publishCamera(const QString &name, QObject *preview) = 0;
    /// Plays the live stream `name` into `sink` (a QVideoSink) at `size`; null unless connected.
    virtual MediaStream *play(const QString &name, QObject *sink, QSize size, Sound sound) = 0;
    /// Ends the connection and every stream of it still open.
    virtual void close() = 0;

Q_SIGNALS:
    /// The connection succeeded: the only status a screen acts upon.
    void connected();
    /// The connection failed, or broke once made (the media server went away); not after
    /// close().
    void lost();
    /// The connection was given up before anything of the member's went out: cleartext to
    /// another machine, or a media server whose certificate cannot be trusted. `notice` tells
    /// the member; the link does not try again.
    void refused(const QString &notice);
};

/// Makes each screen's own media connection.
class MediaFactory {
public:
    virtual ~MediaFactory() = default;
    virtual MediaLink *connection(QObject *parent) = 0;
};
