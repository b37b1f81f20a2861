#pragma once

#include "mediatuning.h"

#include <QAudioBuffer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVideoSink>

#include <atomic>
#include <memory>

class MediaDecoder;
class QThread;
class SoundOutput;

/// Plays a live stream by name: its pictures, scaled to the given size, go to a video sink
/// (a VideoOutput's videoSink) and its sound, unless left out, to the default output. Reading
/// and decoding run on a thread of their own; frames and signals arrive on the owner's thread.
class IncomingStream : public QObject {
    Q_OBJECT
public:
    enum class Sound { Played, LeftOut };

    /// `url`: the stream's address (MediaConnection::streamUrl), which may hold the token.
    IncomingStream(const QByteArray &url, const QString &name, QVideoSink *sink, QSize size,
        Sound sound = Sound::Played, QObject *parent = nullptr);
    ~IncomingStream() override;

    QString name() const { return m_name; }
    bool isClosed() const { return m_closed; }
    /// Stops reading; nothing more reaches the sink once it returns.
    void close();

Q_SIGNALS:
    /// The first picture reached the sink.
    void playing();
    /// Playing ended before close(): the media server refused to serve the stream (the
    /// service did not allow it) or the connection to it broke.
    void stopped();
    void soundReceived(const QAudioBuffer &buffer);
    void closed();

private:
    void run();
    void play(MediaDecoder &decoder);
    void show(const QVideoFrame &frame);
    void hear(const QAudioBuffer &buffer);

    QString m_name;
    QByteArray m_url;
    QPointer<QVideoSink> m_sink;
    QSize m_size;
    const MediaTuning m_tuning = MediaTuning::current();
    std::atomic_bool m_abort = false; // cuts a blocked network call short
    std::atomic_int m_pendingFrames = 0;
    bool m_closed = false;
    bool m_started = false;
    SoundOutput *m_sound = nullptr;
    std::unique_ptr<QThread> m_thread;
};
