#pragma once

#include "ffmpegutil.h"
#include "mediatuning.h"

#include <QAudioBuffer>
#include <QSize>
#include <QVideoFrame>

#include <functional>

/// Reads a live FLV stream over RTMP and decodes its pictures, scaled to a given size, and its
/// sound. Lives on the incoming stream's worker thread; every call blocks on the network.
class Decoder {
public:
    explicit Decoder(const std::atomic_bool &abort);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    bool open(const QByteArray &url);
    /// Reads and decodes one packet; false once the stream has ended or failed.
    bool step();

    QSize size; ///< pictures are scaled to it; the stream's own size when empty
    MediaTuning tuning; ///< the owning stream's
    std::function<void(const QVideoFrame &)> onPicture;
    std::function<void(const QAudioBuffer &)> onSound; ///< none: the sound is skipped

private:
    void pickStream(int index);
    CodecContextPtr openDecoder(int streamIndex);
    void decode(AVCodecContext *codec, const AVPacket *packet);
    void picture(const AVFrame *frame);
    void sound(const AVFrame *frame);

    const std::atomic_bool &m_abort;
    AVFormatContext *m_format = nullptr;
    int m_videoIndex = -1, m_audioIndex = -1;
    CodecContextPtr m_video, m_audio;
    SwsContext *m_scaler = nullptr;
    SwrPtr m_resampler;
    FramePtr m_frame;
    PacketPtr m_packet;
};
