#include "rtmpmedia.h"

#include "buildconfig.h"
#include "environment.h"
#include "media/mediaconnection.h"
#include "media/outgoingstream.h"
#include "media/picturepairing.h"
#include "transportsecurity.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Without a new picture for this long the area shows that nothing plays, not a frozen one.
constexpr int staleMs = 2500;
// A published stream that sent nothing for this long is held up by a silent link.
constexpr int stalledMs = 2000;
// A certificate check not done by then is on a silent link: TCP's own tries of a connection
// (1, 2, 4, 8 s apart) would hold it up long after the link is back. A try of its own does
// better.
constexpr int probeTimeoutMs = 3000;

/// A picture of a synthetic source as a frame for a video sink.
QVideoFrame frameOf(const QImage &image)
{
    // On a little-endian machine RGB32 pixels lie in memory as B, G, R, X, the layout of the
    // frame's format, so rows can be copied without conversion.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QVideoFrame frame(QVideoFrameFormat(rgb.size(), QVideoFrameFormat::Format_BGRX8888));
    if (rgb.isNull() || !frame.map(QVideoFrame::WriteOnly))
        return {};
    // Rows are copied one at a time because the frame may pad its lines: a row 322 pixels wide
    // holds 1288 bytes of picture, while bytesPerLine may be larger.
    for (int y = 0; y < rgb.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgb.constScanLine(y),
            size_t(rgb.width()) * 4);
    frame.unmap();
    return frame;
}

/// A stream whose pictures go to a sink: it shows while they keep coming.
class SinkStream : public RtmpStream {
public:
    SinkStream(QVideoSink *sink, QObject *parent)
        : RtmpStream(parent)
        , m_sink(sink)
    {
        m_stale.setSingleShot(true);
        m_stale.setInterval(staleMs);
        connect(&m_stale, &QTimer::timeout, this, [this] { setShowing(false); });
        if (m_sink)
            connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
                setShowing(f.isValid());
                if (f.isValid())
                    m_stale.start();
            });
    }

    void close() override
    {
        // end() closes the wrapped stream, whose closed signal leads back here; the flag, set
        // before that call, makes the second entry return.
        if (std::exchange(m_closed, true))
            return;
        end();
        m_stale.stop();
        if (m_sink) {
            // Disconnected first, so the empty frame set next does not come back through the
            // handler above.
            disconnect(m_sink, nullptr, this, nullptr);
            m_sink->setVideoFrame({}); // the area keeps no last picture
        }
        setShowing(false);
        // Deletion is deferred because close() may be running inside a signal of the wrapped
        // stream. Callers must not keep the pointer after closing.
        deleteLater();
    }

protected:
    // Releases the wrapped stream; close() calls it a single time, before the sink is cleared.
    virtual void end() = 0;
    QPointer<QVideoSink> m_sink;

private:
    QTimer m_stale;
    bool m_closed = false;
};

class PlayedStream final : public SinkStream {
public:
    PlayedStream(IncomingStream *stream, QVideoSink *sink, QObject *parent)
        : SinkStream(sink, parent)
        , m_stream(stream)
    {
        connect(stream, &IncomingStream::soundReceived, this, &RtmpStream::soundReceived);
        connect(stream, &IncomingStream::stopped, this, &MediaStream::stopped);
        // Closing the connection ends the stream too.
        connect(stream, &IncomingStream::closed, this, [this] { close(); });
    }

private:
    void end() override
    {
        if (m_stream) {
            m_stream->close();
            m_stream->deleteLater();
        }
    }
    QPointer<IncomingStream> m_stream;
};

class PublishedStream final : public SinkStream {
public:
    PublishedStream(
        OutgoingStream *stream, MediaSource *source, QVideoSink *preview, QObject *parent)
        : SinkStream(preview, parent)
        , m_stream(stream)
    {
        if (preview && qobject_cast<SyntheticSource *>(source))
            connect(source, &MediaSource::videoFrame, this, [this](const QImage &image) {
                if (m_sink)
                    m_sink->setVideoFrame(frameOf(image));
            });
        connect(stream, &OutgoingStream::closed, this, [this] { close(); });
        connect(stream, &OutgoingStream::stopped, this, &MediaStream::stopped);
        // A cut or a changed address blocks the sending without breaking the connection: the
        // stream then counts as stopped, to be published again on a new one.
        m_watch.setInterval(stalledMs);
        connect(&m_watch, &QTimer::timeout, this, [this] {
            const qint64 sent = m_stream ? m_stream->bytesSent() : 0;
            if (sent > 0 && sent == std::exchange(m_lastSent, sent)) {
                m_watch.stop();
                Q_EMIT stopped();
            }
        });
        m_watch.start();
    }

private:
    void end() override
    {
        if (m_stream) {
            m_stream->close();
            m_stream->deleteLater();
        }
        m_watch.stop();
    }
    QPointer<OutgoingStream> m_stream;
    QTimer m_watch;
    qint64 m_lastSent = 0;
};

class RtmpMediaLink final : public MediaLink {
public:
    RtmpMediaLink(CameraChoice camera, std::shared_ptr<Transport> member, QObject *parent)
        : MediaLink(parent)
        , m_camera(std::move(camera))
        , m_member(std::move(member))
    {
        connect(&m_connection, &MediaConnection::connected, this, &MediaLink::connected);
        // The session's last status, whether it had connected or not.
        connect(&m_connection, &MediaConnection::statusChanged, this, [this](const QString &code) {
            if (code == u"NetConnection.Connect.Failed"_s
                || code == u"NetConnection.Connect.Closed"_s)
                Q_EMIT lost();
        });
    }

    void connectTo(const QString &address) override
    {
        const QUrl url(address);
        if (!transportsecurity::allowed(url))
            return refuse(transportsecurity::mediaCleartextNotice());
        if (url.scheme() != u"rtmps"_s)
            return open(address);
        // FFmpeg cannot pin a key: with a pin, the token would go to any certificate the
        // authorities sign.
        if (!QByteArray(VELUNOR_SERVICE_PIN).isEmpty())
            return refuse(transportsecurity::mediaPinnedNotice());
        MediaTuning::current().caFile = transportsecurity::authorityFile();
        check(url, address);
    }
    bool isConnected() const override { return m_connection.isConnected(); }

    MediaStream *publishCamera(const QString &name, QObject *previewSink) override
    {
        QVideoSink *preview = pairedPreview(qobject_cast<QVideoSink *>(previewSink));
        OutgoingStream *stream = nullptr;
        if (m_camera.kind == CameraChoice::Device) {
            stream = m_connection.publishCamera(name, preview);
        } else if (m_camera.kind == CameraChoice::Synthetic && m_connection.isConnected()) {
            auto *source = new SyntheticSource(m_camera.synthetic);
            stream = m_connection.publish(name, source);
            if (stream)
                source->setParent(stream);
            else
                delete source;
        }
        if (!stream)
            return nullptr;
        return new PublishedStream(stream, stream->findChild<MediaSource *>(), preview, this);
    }

    MediaStream *play(const QString &name, QObject *sinkObject, QSize size, Sound sound) override
    {
        auto *sink = qobject_cast<QVideoSink *>(sinkObject);
        if (m_pairing && !m_played) // the own camera goes with the first stream played
            m_pairing->follow(sink);
        if (!m_played)
            m_played = sink;
        IncomingStream *stream = m_connection.play(name, sink, size,
            sound == Sound::Played ? IncomingStream::Sound::Played
                                   : IncomingStream::Sound::LeftOut);
        return stream ? new PlayedStream(stream, sink, this) : nullptr;
    }

    void close() override
    {
        m_closed = true;
        if (m_probe) {
            m_probe->disconnect(this);
            m_probe->abort();
            m_probe->deleteLater();
        }
        m_connection.close();
    }

private:
    /// The own camera's pictures reach the view with those of the stream played, in one frame.
    QVideoSink *pairedPreview(QVideoSink *view)
    {
        if (!view)
            return nullptr;
        delete m_pairing;
        m_pairing = new PicturePairing(view, this);
        m_pairing->follow(m_played);
        return m_pairing->input();
    }

    void open(const QString &address)
    {
        m_connection.connectTo(
            address, (m_member ? *m_member : Environment::instance().transport()).token());
    }

    void refuse(const QString &notice)
    {
        // Queued: the screen hears it as it would a failed connection, after connectTo().
        QMetaObject::invokeMethod(
            this,
            [this, notice] {
                if (!m_closed)
                    Q_EMIT refused(notice);
            },
            Qt::QueuedConnection);
    }

    /// The media server's certificate checked against the service's own trust, before the
    /// session connects (its TLS checks nothing) and the streams carry the token (FFmpeg checks
    /// them again).
    void check(const QUrl &url, const QString &address)
    {
        auto *probe = new QSslSocket(this);
        m_probe = probe;
        probe->setSslConfiguration(transportsecurity::configuration());
        connect(probe, &QSslSocket::encrypted, this, [this, probe, address] {
            probe->disconnectFromHost();
            probe->deleteLater();
            open(address);
        });
        connect(probe, &QSslSocket::errorOccurred, this, [this, probe] {
            const bool untrusted = !probe->sslHandshakeErrors().isEmpty()
                || probe->error() == QAbstractSocket::SslHandshakeFailedError;
            probe->disconnect(this);
            probe->deleteLater();
            if (untrusted)
                Q_EMIT refused(transportsecurity::mediaInsecureNotice());
            else
                Q_EMIT lost();
        });
        QTimer::singleShot(probeTimeoutMs, probe, [this, probe] {
            if (probe->isEncrypted())
                return;
            probe->disconnect(this);
            probe->abort();
            probe->deleteLater();
            Q_EMIT lost();
        });
        probe->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    }

    CameraChoice m_camera;
    std::shared_ptr<Transport> m_member;
    MediaConnection m_connection;
    QPointer<PicturePairing> m_pairing;
    QPointer<QVideoSink> m_played;
    QPointer<QSslSocket> m_probe;
    bool m_closed = false;
};

} // namespace

MediaLink *RtmpMediaFactory::connection(QObject *parent)
{
    return new RtmpMediaLink(m_camera, m_member, parent);
}
