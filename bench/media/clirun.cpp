/*
 * Measures the ffmpeg command-line tools on the same synthetic pictures as the layer run. Raw
 * pictures are piped into a publishing process, and a second process plays the stream back as raw
 * pictures on its standard output. Players first join one after another to time the first picture;
 * the last one then stays for the steady window, where latency and CPU are taken. All of it runs
 * in one thread, so the pipes move only while waitFor or waitMs turns the event loop.
 */
#include "benchrun.h"
#include "syntheticsource.h"

#include <QElapsedTimer>
#include <QProcess>

#include <memory>

using namespace Qt::StringLiterals;

// Each run its own stream, so that a late end of one cannot feed the next.
static QString streamName(bool lowLatency)
{
    return lowLatency ? u"bancclirapide"_s : u"banccli"_s;
}

static QString streamUrl(const BenchOptions &options, bool lowLatency, const QString &member)
{
    // The token belongs to the member given here, while the stream name stays the same: the
    // publisher passes the stream's own name, the player passes "spectateur".
    return options.address + u'/' + streamName(lowLatency) + u"?token="_s
        + QString::fromLatin1(options.token(member));
}

static QStringList publishArguments(const BenchOptions &options, bool lowLatency)
{
    QStringList arguments { u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"rawvideo"_s,
        u"-pix_fmt"_s, u"bgr0"_s, u"-video_size"_s,
        u"%1x%2"_s.arg(options.size.width()).arg(options.size.height()), u"-framerate"_s,
        QString::number(options.frameRate), u"-i"_s, u"-"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
        u"sine=frequency=440:sample_rate=44100"_s, u"-c:v"_s, u"libx264"_s, u"-pix_fmt"_s,
        u"yuv420p"_s,
        // The layer's key-picture interval, so that joining costs the same wait in both.
        u"-g"_s, QString::number(options.frameRate), u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"64k"_s };
    if (lowLatency)
        arguments << u"-preset"_s << u"ultrafast"_s << u"-tune"_s << u"zerolatency"_s;
    return arguments << u"-f"_s << u"flv"_s
                     << streamUrl(options, lowLatency, streamName(lowLatency));
}

static QStringList playArguments(const BenchOptions &options, bool lowLatency)
{
    QStringList arguments { u"-hide_banner"_s, u"-loglevel"_s, u"error"_s };
    // The tools open only the streams found while probing; a player that joins a running
    // stream must probe past the next key picture (1 s) or it finds no video.
    if (lowLatency)
        arguments << u"-fflags"_s << u"nobuffer"_s << u"-analyzeduration"_s << u"1500000"_s;
    return arguments << u"-i"_s << streamUrl(options, lowLatency, u"spectateur"_s) << u"-map"_s
                     << u"0:v"_s << u"-f"_s << u"rawvideo"_s << u"-pix_fmt"_s << u"bgr0"_s
                     << u"-"_s;
}

/// A player process whose standard output is cut into pictures.
struct CliPlayer {
    // Connected before the start, so that no output can arrive without a reader.
    CliPlayer(const QStringList &arguments, QSize size)
        : size(size)
    {
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { read(); });
        process.start(u"ffmpeg"_s, arguments);
    }
    ~CliPlayer()
    {
        // Ended here rather than left to the QProcess destructor: buffer and onPicture are
        // declared after process and so destroyed before it, while read() still needs them.
        process.kill();
        process.waitForFinished();
    }
    void read()
    {
        buffer += process.readAllStandardOutput();
        // Four bytes a pixel for bgr0: 640x480 makes 1,228,800 bytes a picture.
        const qsizetype bytes = size.width() * size.height() * 4;
        // One read can bring part of a picture or several. Whole ones are handed out in order and
        // the remainder waits in buffer for the next read. The QImage only wraps the buffer, so a
        // callback must finish with it, or copy it, before returning.
        for (; buffer.size() >= bytes; buffer.remove(0, bytes)) {
            ++pictures;
            if (onPicture)
                onPicture(QImage(reinterpret_cast<const uchar *>(buffer.constData()), size.width(),
                    size.height(), QImage::Format_RGB32));
        }
    }
    QProcess process;
    QSize size;
    QByteArray buffer;
    int pictures = 0;
    std::function<void(const QImage &)> onPicture;
};

BenchResult runCli(const BenchOptions &options, bool lowLatency)
{
    BenchResult result;
    result.name = lowLatency ? u"ffmpeg CLI, low-latency options"_s : u"ffmpeg CLI, defaults"_s;
    QProcess publisher;
    publisher.start(u"ffmpeg"_s, publishArguments(options, lowLatency));
    SyntheticSource source({ .size = options.size, .frameRate = options.frameRate });
    // The bytes go out as they lie in memory, so the picture must be 32-bit and of the size
    // announced by publishArguments; raw video has no header to correct a mismatch.
    QObject::connect(&source, &MediaSource::videoFrame, [&](const QImage &image) {
        publisher.write(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes());
    });
    source.start();
    waitMs(2000);

    std::unique_ptr<CliPlayer> player;
    for (int trial = 0; trial < options.trials; ++trial) {
        player.reset();
        // With 5 trials the waits are 1000, 1200, 1400, 1600 and 1800 ms, which spreads the joins
        // over the one-second key-picture interval.
        waitMs(1000 + trial * 1000 / options.trials);
        QElapsedTimer clock;
        clock.start();
        player = std::make_unique<CliPlayer>(playArguments(options, lowLatency), options.size);
        // A join that times out adds no sample, so firstFrameMs may hold fewer values than there
        // were trials.
        if (waitFor([&] { return player->pictures > 0; }, 20'000))
            result.firstFrameMs << double(clock.elapsed());
    }
    // Sums this process, which draws and reads the pictures, and both ffmpeg processes. It uses
    // the last player, so trials must be at least 1 and both readings must come before player is
    // reset.
    const auto cpuNow = [&] {
        return cpuSeconds() + cpuSeconds(publisher.processId())
            + cpuSeconds(player->process.processId());
    };
    const double cpuBefore = cpuNow();
    QElapsedTimer window;
    window.start();
    player->onPicture = [&](const QImage &picture) { measureFrame(result, picture); };
    waitMs(options.seconds * 1000);
    // Output drained after the window, or while the player is being ended, must not add samples.
    player->onPicture = nullptr;
    result.seconds = window.elapsed() / 1000.0;
    // Three CPU seconds over a 15-second window give 20 percent of one core.
    result.cpuPercent = 100 * (cpuNow() - cpuBefore) / result.seconds;
    player.reset();
    source.stop();
    // Closing the pipe signals the end of the pictures; the process then has five seconds to leave
    // before it is killed.
    publisher.closeWriteChannel();
    if (!publisher.waitForFinished(5000)) {
        publisher.kill();
        publisher.waitForFinished();
    }
    return result;
}
