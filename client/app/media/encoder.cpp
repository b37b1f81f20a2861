#include "encoder.h"

#include <QDir>
#include <QElapsedTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
}

using namespace Qt::StringLiterals;

static constexpr AVRational millisecond { 1, 1000 };

/// The publishing socket's send buffer as it connects: an odd size that no other socket asks
/// for, under the kernel's default limit (wmem_max, 212992) so that it is taken as asked.
static constexpr int findableSendBuffer = 212'987;

/// FFmpeg keeps its socket to itself: the one open socket whose send buffer is `bytes` (which
/// the kernel doubles) is taken for the publishing one; -1 when there is not exactly one.
static int socketWithSendBuffer(int bytes)
{
    int found = -1;
    const QStringList fds = QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System);
    for (const QString &name : fds) {
        const int fd = name.toInt();
        int size = 0;
        socklen_t length = sizeof size;
        if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0 || size != 2 * bytes)
            continue;
        if (found >= 0)
            return -1;
        found = fd;
    }
    return found;
}

/// A cap on the rate with half a second of buffer: room for a key picture, no more delay.
static void capRate(AVCodecContext *codec, int kbps)
{
    codec->rc_max_rate = kbps * 1000LL;
    codec->rc_buffer_size = kbps * 500;
}

// The flag is kept by reference and polled by FFmpeg during network calls, so it must outlive the
// encoder.
Encoder::Encoder(const std::atomic_bool &abort)
    : m_abort(abort)
    , m_picture(av_frame_alloc())
    , m_sound(av_frame_alloc())
    , m_packet(av_packet_alloc())
{
    quietAvLog();
}

Encoder::~Encoder()
{
    close();
}

bool Encoder::open(const QByteArray &url, QSize size, int frameRate, const QAudioFormat &audio)
{
    if (avformat_alloc_output_context2(&m_format, nullptr, "flv", url.constData()) < 0)
        return false;
    m_format->interrupt_callback = interruptOn(m_abort);
    if (!addVideo(size, frameRate) || (audio.isValid() && !addAudio(audio)))
        return false;
    AVDictionary *connection = nullptr;
    secureOptions(&connection, url, tuning.caFile);
    if (tuning.adaptiveRate)
        av_dict_set_int(&connection, "send_buffer_size", findableSendBuffer, 0);
    int rc = avio_open2(&m_format->pb, url.constData(), AVIO_FLAG_WRITE,
        &m_format->interrupt_callback, &connection);
    av_dict_free(&connection);
    if (rc >= 0) {
        AVDictionary *options = nullptr;
        // A live stream has no length to write back at the end.
        av_dict_set(&options, "flvflags", "no_duration_filesize", 0);
        rc = avformat_write_header(m_format, &options);
        av_dict_free(&options);
    }
    if (rc < 0) {
        qCInfo(lcMedia) << "cannot publish" << loggable(url) << avErrorText(rc);
        return false;
    }
    m_headerWritten = true;
    if (tuning.adaptiveRate)
        takeSocket();
    return true;
}

void Encoder::takeSocket()
{
    m_socket = socketWithSendBuffer(findableSendBuffer);
    if (m_socket < 0) {
        qCInfo(lcMedia) << "publishing socket not found: the rate follows blocked writes only";
        return;
    }
    // Small from now on, so that a backlog shows in the writes and the unsent bytes rather
    // than hiding in the kernel.
    setsockopt(
        m_socket, SOL_SOCKET, SO_SNDBUF, &tuning.sendBufferBytes, sizeof tuning.sendBufferBytes);
}

bool Encoder::addVideo(QSize size, int frameRate)
{
    AVDictionary *options = nullptr;
    av_dict_set(&options, "preset", tuning.preset.constData(), 0);
    av_dict_set(&options, "tune", "zerolatency", 0);
    // x264's own default quality, as before there was a cap; the cap (VBV) is what moves.
    if (tuning.adaptiveRate)
        av_dict_set(&options, "crf", "23", 0);
    const bool globalHeader = m_format->oformat->flags & AVFMT_GLOBALHEADER;
    m_video = openCodec(avcodec_find_encoder_by_name("libx264"), &options, [&](AVCodecContext *c) {
        c->width = size.width() & ~1;
        c->height = size.height() & ~1;
        // Without it x264 picks 4:4:4 from RGB input, which most decoders refuse.
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = millisecond;
        c->framerate = { frameRate, 1 };
        // A player that joins late waits for the next key picture.
        c->gop_size = qMax(1, frameRate * tuning.keyIntervalMs / 1000);
        c->max_b_frames = 0;
        if (tuning.adaptiveRate)
            capRate(c, tuning.ceilingKbps);
        if (globalHeader)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    });
    av_dict_free(&options);
    if (!m_video)
        return false;
    m_videoStream = avformat_new_stream(m_format, nullptr);
    m_videoStream->time_base = millisecond;
    avcodec_parameters_from_context(m_videoStream->codecpar, m_video.get());
    m_picture->format = AV_PIX_FMT_YUV420P;
    m_picture->width = m_video->width;
    m_picture->height = m_video->height;
    return av_frame_get_buffer(m_picture.get(), 0) >= 0;
}

qint64 Encoder::unsentBytes() const
{
    int bytes = 0;
    return m_socket >= 0 && ioctl(m_socket, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

void Encoder::setVideoKbps(int kbps)
{
    // x264 takes the new cap with the next picture sent.
    if (m_video && m_video->rc_max_rate)
        capRate(m_video.get(), kbps);
}

bool Encoder::addAudio(const QAudioFormat &format)
{
    AVChannelLayout layout;
    av_channel_layout_default(&layout, format.channelCount());
    const bool globalHeader = m_format->oformat->flags & AVFMT_GLOBALHEADER;
    m_audio = openCodec(avcodec_find_encoder(AV_CODEC_ID_AAC), nullptr, [&](AVCodecContext *c) {
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = format.sampleRate();
        c->ch_layout = layout;
        c->bit_rate = 64'000;
        c->time_base = { 1, format.sampleRate() };
        if (globalHeader)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    });
    if (!m_audio)
        return false;
    m_audioStream = avformat_new_stream(m_format, nullptr);
    m_audioStream->time_base = m_audio->time_base;
    avcodec_parameters_from_context(m_audioStream->codecpar, m_audio.get());
    // Layout and rate stay the same; interleaved 16-bit input becomes planar float, the format set
    // on the AAC encoder above.
    m_resampler = makeResampler(layout, format.sampleRate(), AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLTP);
    m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, format.channelCount(), m_audio->frame_size);
    m_sound->format = AV_SAMPLE_FMT_FLTP;
    m_sound->nb_samples = m_audio->frame_size;
    m_sound->sample_rate = format.sampleRate();
    av_channel_layout_copy(&m_sound->ch_layout, &layout);
    return m_resampler && m_fifo && av_frame_get_buffer(m_sound.get(), 0) >= 0;
}

// A picture that is not later than the last one is skipped but still reported as success, so the
// caller carries on. m_lastVideoMs starts at -1, which lets a first picture at 0 ms through.
bool Encoder::writeVideo(const QImage &image, qint64 timeMs)
{
    // FLV needs rising time stamps; two pictures in one millisecond share nothing useful.
    if (timeMs <= m_lastVideoMs)
        return true;
    m_lastVideoMs = timeMs;
    // On a little-endian machine RGB32 lies in memory as blue, green, red and a filler byte, which
    // is the order of the BGRA given to the scaler.
    const QImage picture = image.convertToFormat(QImage::Format_RGB32);
    // A camera may change its picture size while publishing: it is scaled to the stream's.
    m_scaler = sws_getCachedContext(m_scaler, picture.width(), picture.height(), AV_PIX_FMT_BGRA,
        m_video->width, m_video->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
        nullptr);
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame a fresh one in that case, so scaling does not overwrite it.
    if (!m_scaler || av_frame_make_writable(m_picture.get()) < 0)
        return false;
    const uint8_t *planes[] = { picture.constBits() };
    const int strides[] = { int(picture.bytesPerLine()) };
    sws_scale(m_scaler, planes, strides, 0, picture.height(), m_picture->data, m_picture->linesize);
    m_picture->pts = timeMs;
    return encode(m_video.get(), m_videoStream, m_picture.get());
}

bool Encoder::writeAudio(const QAudioBuffer &buffer, qint64 timeMs)
{
    if (!m_audio)
        return true;
    // The clock is read for the first buffer alone: 500 ms at 48000 Hz starts the count at 24000.
    // From then on time stamps advance by samples encoded, so uneven delivery causes no gaps or
    // overlaps.
    if (m_audioSamples < 0)
        m_audioSamples = timeMs * m_audio->sample_rate / 1000;
    const uint8_t *in[] = { buffer.constData<uint8_t>() };
    const int count = buffer.frameCount();
    uint8_t **out = nullptr;
    if (av_samples_alloc_array_and_samples(
            &out, nullptr, m_audio->ch_layout.nb_channels, count, AV_SAMPLE_FMT_FLTP, 0)
        < 0)
        return false;
    const int converted = swr_convert(m_resampler.get(), out, count, in, count);
    if (converted > 0)
        av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(out), converted);
    // The planes share one block that starts at out[0], so this frees them all; the pointer array
    // is a separate allocation.
    av_freep(&out[0]);
    av_freep(&out);
    return drainAudio();
}

bool Encoder::drainAudio()
{
    // The encoder takes frames of a fixed size, whatever the source delivers. With a frame size of
    // 1024, 1500 waiting samples give one frame and leave 476 for the next call.
    while (av_audio_fifo_size(m_fifo) >= m_audio->frame_size) {
        if (av_frame_make_writable(m_sound.get()) < 0)
            return false;
        av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_sound->data), m_audio->frame_size);
        m_sound->pts = m_audioSamples;
        m_audioSamples += m_audio->frame_size;
        if (!encode(m_audio.get(), m_audioStream, m_sound.get()))
            return false;
    }
    return true;
}

bool Encoder::encode(AVCodecContext *codec, AVStream *stream, const AVFrame *frame)
{
    int rc = avcodec_send_frame(codec, frame);
    while (rc >= 0) {
        rc = avcodec_receive_packet(codec, m_packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            break;
        av_packet_rescale_ts(m_packet.get(), codec->time_base, stream->time_base);
        m_packet->stream_index = stream->index;
        count(codec, m_packet.get());
        // Written at once rather than interleaved: waiting for the other stream adds delay.
        QElapsedTimer blocked;
        blocked.start();
        rc = av_write_frame(m_format, m_packet.get());
        m_blockedNs += blocked.nsecsElapsed();
        av_packet_unref(m_packet.get());
    }
    qCInfo(lcMedia) << "publishing stopped" << avErrorText(rc);
    return false;
}

void Encoder::count(const AVCodecContext *codec, const AVPacket *packet)
{
    m_bytesSent += packet->size;
    if (codec != m_video.get())
        return;
    // The encoder's quality figure: the quantiser in lambda units.
    size_t size = 0;
    const uint8_t *stats = av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
    if (stats && size >= 4) {
        m_qpSum += double(AV_RL32(stats)) / FF_QP2LAMBDA;
        ++m_videoPackets;
    }
}

void Encoder::close()
{
    if (!m_format)
        return;
    // A trailer may be written only after a successful header, and needs the connection still
    // open.
    if (m_headerWritten)
        av_write_trailer(m_format);
    // The format context does not close its I/O itself. After a failed connect the pointer is
    // null, which this call accepts.
    avio_closep(&m_format->pb);
    avformat_free_context(m_format);
    m_format = nullptr;
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    sws_freeContext(m_scaler);
}
