#pragma once

#include "ffmpegutil.h"
#include "mediatuning.h"

#include <QAudioBuffer>
#include <QImage>

struct AVAudioFifo;

/// Encodes pictures to H.264 and sound to AAC and publishes them live as FLV over RTMP.
/// Lives on the outgoing stream's worker thread; every call blocks on the network.
class Encoder {
public:
    explicit Encoder(const std::atomic_bool &abort);
    ~Encoder();
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    /// Connects and publishes; `audio` is an invalid format when there is no sound.
    bool open(const QByteArray &url, QSize size, int frameRate, const QAudioFormat &audio);
    bool writeVideo(const QImage &image, qint64 timeMs);
    bool writeAudio(const QAudioBuffer &buffer, qint64 timeMs);
    /// Bytes of encoded sound and pictures handed to the network so far.
    qint64 bytesSent() const { return m_bytesSent; }
    /// The mean quantiser of the pictures so far (lower is finer), or 0 before the first.
    double meanVideoQp() const { return m_videoPackets ? m_qpSum / m_videoPackets : 0; }

    MediaTuning tuning; ///< the owning stream's, set before open()

private:
    bool addVideo(QSize size, int frameRate);
    bool addAudio(const QAudioFormat &format);
    bool encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame);
    bool drainAudio();
    void count(const AVCodecContext *codec, const AVPacket *packet);
    void close();

    const std::atomic_bool &m_abort;
    AVFormatContext *m_format = nullptr;
    bool m_headerWritten = false;
    CodecContextPtr m_video, m_audio;
    AVStream *m_videoStream = nullptr, *m_audioStream = nullptr;
    SwsContext *m_scaler = nullptr;
    SwrPtr m_resampler;
    AVAudioFifo *m_fifo = nullptr;
    FramePtr m_picture, m_sound;
    PacketPtr m_packet;
    qint64 m_lastVideoMs = -1;
    qint64 m_audioSamples = -1;
    qint64 m_bytesSent = 0;
    qint64 m_videoPackets = 0;
    double m_qpSum = 0;
};
