#include "ffmpegutil.h"

extern "C" {
#include <libavutil/opt.h>
}

// The module's own instance of the category (it links none of the static library).
Q_LOGGING_CATEGORY(lcMedia, "velunor.media")

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void secureOptions(AVDictionary **options, const QByteArray &url, const QByteArray &caFile)
{
    // FFmpeg checks no certificate unless told, and then the name in the URL.
    if (!url.startsWith("rtmps://"))
        return;
    av_dict_set(options, "tls_verify", "1", 0);
    if (!caFile.isEmpty())
        av_dict_set(options, "ca_file", caFile.constData(), 0);
}

CodecContextPtr openCodec(const AVCodec *codec, AVDictionary **options,
    const std::function<void(AVCodecContext *)> &configure)
{
    if (!codec)
        return {};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    // Runs before the codec opens, because size, format and time base must be settled by then.
    configure(context.get());
    if (int rc = avcodec_open2(context.get(), codec, options); rc < 0) {
        qCWarning(lcMedia) << "cannot open" << codec->name << avErrorText(rc);
        return {};
    }
    return context;
}

SwrPtr makeResampler(AVChannelLayout layout, int rate, AVSampleFormat from, AVSampleFormat to)
{
    SwrContext *swr = nullptr;
    // The output side comes first in this call, hence `to` before `from`.
    if (swr_alloc_set_opts2(&swr, &layout, to, rate, &layout, from, rate, 0, nullptr) < 0
        || swr_init(swr) < 0) {
        swr_free(&swr);
        return {};
    }
    return SwrPtr(swr);
}
