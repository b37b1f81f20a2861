#pragma once

#include "mediatuning.h"

#include <QAudioBuffer>
#include <QAudioFormat>
#include <QImage>
#include <QLoggingCategory>
#include <QSize>
#include <QVideoFrame>

#include <atomic>
#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

/// Encodes pictures and sound and publishes them live over RTMP. Lives on the outgoing
/// stream's worker thread; every call blocks on the network.
class MediaEncoder {
public:
    virtual ~MediaEncoder() = default;
    /// Connects and publishes; `audio` is an invalid format when there is no sound.
    virtual bool open(const QByteArray &url, QSize size, int frameRate, const QAudioFormat &audio)
        = 0;
    virtual bool writeVideo(const QImage &image, qint64 timeMs) = 0;
    virtual bool writeAudio(const QAudioBuffer &buffer, qint64 timeMs) = 0;
    /// Bytes of encoded sound and pictures handed to the network so far.
    virtual qint64 bytesSent() const = 0;
    /// The mean quantiser of the pictures so far (lower is finer), or 0 before the first.
    virtual double meanVideoQp() const = 0;
    /// Time spent so far waiting for the network to take encoded bytes.
    virtual qint64 blockedMs() const = 0;
    /// Bytes written to the network but not yet acknowledged by the server, or -1 when the
    /// socket is out of reach.
    virtual qint64 unsentBytes() const = 0;
    /// Caps the pictures' bit rate from the next picture on; only with tuning.adaptiveRate,
    /// whose cap the stream opened with.
    virtual void setVideoKbps(int kbps) = 0;

    MediaTuning tuning; ///< the owning stream's, set before open()
};

/// Reads a live stream over RTMP and decodes its pictures, scaled to a given size, and its
/// sound. Lives on the incoming stream's worker thread; every call blocks on the network.
class MediaDecoder {
public:
    virtual ~MediaDecoder() = default;
    virtual bool open(const QByteArray &url) = 0;
    /// Reads and decodes one packet; false once the stream has ended or failed.
    virtual bool step() = 0;

    QSize size; ///< pictures are scaled to it; the stream's own size when empty
    MediaTuning tuning; ///< the owning stream's
    std::function<void(const QVideoFrame &)> onPicture;
    std::function<void(const QAudioBuffer &)> onSound; ///< none: the sound is skipped
};

/// The codecs and their libraries are loaded with the first stream, not at start: they are
/// most of what the client maps. Null when the codec module cannot be loaded.
namespace codecs {
std::unique_ptr<MediaEncoder> newEncoder(const std::atomic_bool &abort);
std::unique_ptr<MediaDecoder> newDecoder(const std::atomic_bool &abort);
/// Whether the codec module is loaded in this process.
bool loaded();
} // namespace codecs
