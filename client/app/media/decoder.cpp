#include "decoder.h"

extern "C" {
#include <libavutil/opt.h>
}

Decoder::Decoder(const std::atomic_bool &abort)
    : m_abort(abort)
    , m_frame(av_frame_alloc())
    , m_packet(av_packet_alloc())
{
    quietAvLog();
}

Decoder::~Decoder()
{
    sws_freeContext(m_scaler);
    avformat_close_input(&m_format);
}

bool Decoder::open(const QByteArray &url)
{
    m_format = avformat_alloc_context();
    m_format->interrupt_callback = interruptOn(m_abort);
    AVDictionary *options = nullptr;
    // The default buffering holds pictures back for seconds; a live picture wants none.
    av_dict_set(&options, "fflags", "nobuffer", 0);
    av_dict_set(&options, "rtmp_live", "live", 0);
    // Each step of the RTMP play is a small write: without it, every one waits out the
    // peer's delayed acknowledgement (40 ms).
    if (tuning.tcpNoDelay)
        av_dict_set(&options, "tcp_nodelay", "1", 0);
    secureOptions(&options, url, tuning.caFile);
    // No probing: the format is named (guessing it waits for 2 KiB of the stream, which until
    // the next key picture is sound only, a quarter of a second of it), and the streams are not
    // probed (avformat_find_stream_info) either: FLV names each packet's codec, and the decoders
    // are opened as the streams appear. Even bounded to 0.5 s the probe delayed the first
    // picture by about half a second.
    const AVInputFormat *format = tuning.probeFormat ? nullptr : av_find_input_format("flv");
    const int rc = avformat_open_input(&m_format, url.constData(), format, &options);
    av_dict_free(&options);
    if (rc < 0) {
        qCInfo(lcMedia) << "cannot play" << loggable(url) << avErrorText(rc);
        return false;
    }
    for (unsigned index = 0; index < m_format->nb_streams; ++index)
        pickStream(int(index));
    return true;
}

void Decoder::pickStream(int index)
{
    // A player that joins a running stream gets no picture before the next key picture, which
    // can come after the probing time: the video stream may appear only while reading.
    const AVMediaType type = m_format->streams[index]->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO && m_videoIndex < 0) {
        m_videoIndex = index;
        m_video = openDecoder(index);
    } else if (type == AVMEDIA_TYPE_AUDIO && m_audioIndex < 0) {
        m_audioIndex = index;
        m_audio = openDecoder(index);
    }
}

CodecContextPtr Decoder::openDecoder(int streamIndex)
{
    if (streamIndex < 0)
        return {};
    const AVCodecParameters *parameters = m_format->streams[streamIndex]->codecpar;
    return openCodec(avcodec_find_decoder(parameters->codec_id), nullptr, [&](AVCodecContext *c) {
        avcodec_parameters_to_context(c, parameters);
        c->flags |= AV_CODEC_FLAG_LOW_DELAY;
        // Frame threads each hold a picture back; one thread shows it as soon as it is decoded.
        c->thread_count = 1;
    });
}

bool Decoder::step()
{
    const int rc = av_read_frame(m_format, m_packet.get());
    if (rc < 0) {
        qCInfo(lcMedia) << "playing stopped" << avErrorText(rc);
        return false;
    }
    const int index = m_packet->stream_index;
    if (index != m_videoIndex && index != m_audioIndex)
        pickStream(index);
    if (index == m_videoIndex && m_video)
        decode(m_video.get(), m_packet.get());
    else if (index == m_audioIndex && m_audio && onSound) // no listener: sound is not decoded
        decode(m_audio.get(), m_packet.get());
    av_packet_unref(m_packet.get());
    return true;
}

void Decoder::decode(AVCodecContext *codec, const AVPacket *packet)
{
    // A damaged packet is skipped; the stream goes on with the next one.
    if (avcodec_send_packet(codec, packet) < 0)
        return;
    while (avcodec_receive_frame(codec, m_frame.get()) >= 0) {
        if (codec == m_video.get())
            picture(m_frame.get());
        else
            sound(m_frame.get());
        av_frame_unref(m_frame.get());
    }
}

void Decoder::picture(const AVFrame *frame)
{
    const QSize target = size.isEmpty() ? QSize(frame->width, frame->height) : size;
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height,
        AVPixelFormat(frame->format), target.width(), target.height(), AV_PIX_FMT_BGRA,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
    QVideoFrame out(QVideoFrameFormat(target, QVideoFrameFormat::Format_BGRX8888));
    if (!m_scaler || !out.map(QVideoFrame::WriteOnly))
        return;
    uint8_t *planes[] = { out.bits(0) };
    const int strides[] = { out.bytesPerLine(0) };
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    out.unmap();
    const AVRational base = m_format->streams[m_videoIndex]->time_base;
    out.setStartTime(av_rescale_q(frame->best_effort_timestamp, base, { 1, 1'000'000 }));
    if (onPicture)
        onPicture(out);
}

void Decoder::sound(const AVFrame *frame)
{
    if (!m_resampler)
        m_resampler = makeResampler(
            frame->ch_layout, frame->sample_rate, AVSampleFormat(frame->format), AV_SAMPLE_FMT_S16);
    if (!m_resampler)
        return;
    const int channels = frame->ch_layout.nb_channels;
    QByteArray data(frame->nb_samples * channels * int(sizeof(qint16)), Qt::Uninitialized);
    uint8_t *out[] = { reinterpret_cast<uint8_t *>(data.data()) };
    const int count = swr_convert(m_resampler.get(), out, frame->nb_samples,
        const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (count <= 0)
        return;
    data.truncate(count * channels * int(sizeof(qint16)));
    QAudioFormat format;
    format.setSampleRate(frame->sample_rate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (onSound)
        onSound(QAudioBuffer(data, format));
}
