/*
 * Implements the MediaEncoder interface, which OutgoingStream drives from its sending thread: one
 * open() with the first picture's size, then writeVideo() and writeAudio() in queue order. After
 * each write the stream may read the sent, blocked and unsent figures back and answer with
 * setVideoKbps().
 */
#pragma once

#include "codecs.h"
#include "ffmpegutil.h"

#include <QAudioBuffer>
#include <QImage>

struct AVAudioFifo;

/// Encodes pictures to H.264 and sound to AAC and publishes them live as FLV over RTMP.
class Encoder final : public MediaEncoder {
public:
    explicit Encoder(const std::atomic_bool &abort);
    ~Encoder() override;
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    bool open(const QByteArray &url, QSize size, int frameRate, const QAudioFormat &audio) override;
    bool writeVideo(const QImage &image, qint64 timeMs) override;
    bool writeAudio(const QAudioBuffer &buffer, qint64 timeMs) override;
    qint64 bytesSent() const override { return m_bytesSent; }
    // The sum is a double, so the mean keeps its fraction: 51 over 2 packets gives 25.5. With no
    // packet counted it is 0 instead of 0/0.
    double meanVideoQp() const override { return m_videoPackets ? m_qpSum / m_videoPackets : 0; }
    // Waits add up in nanoseconds and are rounded down only here, so short ones still count: two
    // of 600,000 ns read as 0, then 1.
    qint64 blockedMs() const override { return m_blockedNs / 1'000'000; }
    void setVideoKbps(int kbps) override;
    qint64 unsentBytes() const override;

private:
    bool addVideo(QSize size, int frameRate);
    bool addAudio(const QAudioFormat &format);
    bool encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame);
    bool drainAudio();
    void count(const AVCodecContext *codec, const AVPacket *packet);
    void takeSocket();
    void close();

    // Held by reference, so the flag must outlive the encoder.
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
    qint64 m_blockedNs = 0;
    int m_socket = -1; // FFmpeg's, found by its send buffer size; FFmpeg owns and closes it
    qint64 m_videoPackets = 0;
    double m_qpSum = 0;
};
