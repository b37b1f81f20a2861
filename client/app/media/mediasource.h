#pragma once

#include <QAudioBuffer>
#include <QAudioFormat>
#include <QImage>
#include <QObject>

/// A camera and microphone, real or synthetic, that an outgoing stream publishes.
/// Frames and sound may be emitted from any thread; receivers connect directly.
class MediaSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool hasVideo() const = 0;
    virtual bool hasAudio() const = 0;
    /// Nominal picture rate, used as the encoder's frame rate.
    virtual int frameRate() const = 0;
    /// Format of every audioSamples buffer; meaningful when hasAudio().
    virtual QAudioFormat audioFormat() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void videoFrame(const QImage &image);
    void audioSamples(const QAudioBuffer &buffer);
};
