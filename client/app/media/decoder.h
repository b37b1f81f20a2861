/*
 * Holds the state of one incoming stream: open() connects and sets up decoders for the streams
 * already known, then each step() feeds one packet to its decoder, whose output leaves through
 * onPicture or onSound.
 */
#pragma once

#include "codecs.h"
#include "ffmpegutil.h"

#include <QAudioBuffer>
#include <QSize>
#include <QVideoFrame>

#include <functional>

/// Reads a live FLV stream over RTMP and decodes its H.264 pictures and AAC sound.
class Decoder final : public MediaDecoder {
public:
    explicit Decoder(const std::atomic_bool &abort);
    ~Decoder() override;
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    bool open(const QByteArray &url) override;
    bool step() override;

private:
    void pickStream(int index);
    CodecContextPtr openDecoder(int streamIndex);
    void decode(AVCodecContext *codec, const AVPacket *packet);
    void picture(const AVFrame *frame);
    void sound(const AVFrame *frame);

    // Held by reference: the flag must outlive the decoder.
    const std::atomic_bool &m_abort;
    AVFormatContext *m_format = nullptr;
    // Stays -1 until pickStream() takes the first stream of that kind; later ones are ignored.
    int m_videoIndex = -1, m_audioIndex = -1;
    CodecContextPtr m_video, m_audio;
    SwsContext *m_scaler = nullptr;
    SwrPtr m_resampler;
    FramePtr m_frame;
    PacketPtr m_packet;
};
