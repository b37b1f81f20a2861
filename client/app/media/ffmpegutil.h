#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "codecs.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

QString avErrorText(int code);
/// A stream's address as it may be logged: without its query, which holds the session token.
inline QByteArray loggable(const QByteArray &url)
{
    const qsizetype query = url.indexOf('?');
    return query < 0 ? url : url.first(query);
}
/// Adds to `options` what an rtmps:// `url` needs: the certificate checked, against `caFile`
/// when given (FFmpeg then leaves the system's authorities out) and for the URL's host.
void secureOptions(AVDictionary **options, const QByteArray &url, const QByteArray &caFile);
/// FFmpeg prints its codec reports to stderr; only errors are worth it.
inline void quietAvLog()
{
    av_log_set_level(AV_LOG_ERROR);
}

struct AvDeleter {
    void operator()(AVCodecContext *p) const { avcodec_free_context(&p); }
    void operator()(AVFrame *p) const { av_frame_free(&p); }
    void operator()(AVPacket *p) const { av_packet_free(&p); }
    void operator()(SwrContext *p) const { swr_free(&p); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, AvDeleter>;
using FramePtr = std::unique_ptr<AVFrame, AvDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, AvDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, AvDeleter>;

/// Lets a blocked FFmpeg connect, read or write give up once `abort` is set.
inline AVIOInterruptCB interruptOn(const std::atomic_bool &abort)
{
    return { [](void *flag) { return static_cast<const std::atomic_bool *>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic_bool *>(&abort) };
}

/// Opens an encoder or decoder; logs and returns null when FFmpeg refuses it.
CodecContextPtr openCodec(const AVCodec *codec, AVDictionary **options,
    const std::function<void(AVCodecContext *)> &configure);

/// Sample-format converter between two layouts at one rate.
SwrPtr makeResampler(AVChannelLayout layout, int rate, AVSampleFormat from, AVSampleFormat to);
