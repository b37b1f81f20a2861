// Publishes the synthetic pattern and plays it back through the local media server, with the
// media layer (its former tuning and its current one, in alternating rounds) and, for
// comparison, with the ffmpeg command-line tools; prints the first picture of viewers joining
// the running stream, glass-to-glass latency read from the time code, CPU cost, and the
// published stream's bitrate with its pictures' mean quantiser. With --bed, in the bad-network
// bed (bench/media/badlink.sh): across its link limited to --rate kbit/s, a grainy pattern
// published by the media layer with and without adapting to the link.
#include "badnet.h"
#include "benchrun.h"
#include "mediaconnection.h"
#include "mediaservices.h"
#include "mediatuning.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

static constexpr int rounds = 2;

static void print(const BenchResult &r)
{
    std::printf("%-32s %5.0f %5.0f %5.0f %5.0f | %4.0f %4.0f %4.0f %4.0f | %5d %4d | %5.1f | %6.0f "
                "%5.1f\n",
        qPrintable(r.name), percentile(r.firstFrameMs, 0.5), percentile(r.firstFrameMs, 0.95),
        percentile(r.firstFrameMs, 0), percentile(r.firstFrameMs, 1), percentile(r.latencyMs, 0.5),
        percentile(r.latencyMs, 0.9), percentile(r.latencyMs, 0.99), percentile(r.latencyMs, 1),
        r.frames, r.unreadable, r.cpuPercent, r.kbps, r.meanQp);
    std::fflush(stdout);
}

static void printBed(const BenchResult &r)
{
    std::printf("%-24s %5.0f %5.0f %5.0f %5.0f | %5d %4d | %6.0f %5d | %5.1f %5lld | %5.1f\n",
        qPrintable(r.name), percentile(r.latencyMs, 0.5), percentile(r.latencyMs, 0.95),
        percentile(r.latencyMs, 0.99), percentile(r.latencyMs, 1), r.frames, r.unreadable, r.kbps,
        r.capKbps, r.picturesPerSecond, qlonglong(r.dropped), r.meanQp);
    std::fflush(stdout);
}

/// The bed's runs: the layer adapting, then (unless `nowOnly`) as it was. Exit code 1 when
/// the adapting run's p95 is over `boundMs` (0: no bound).
static int runBedRounds(
    MediaServices &services, BenchOptions options, int rateKbps, bool nowOnly, int boundMs)
{
    if (!services.attachToBed())
        qFatal("--bed runs in the bed with its media server: bench/media/badlink.sh");
    if (!BadNet::limitRate(rateKbps))
        qFatal("%s", qPrintable(BadNet::lastError()));
    options.address = MediaConnection::address(services.mediaHost());
    constexpr int settleSeconds = 10;
    constexpr int grain = 12;
    std::printf("%dx%d at %d frames/s, grain %d, link %d kbit/s each way, player on the client's "
                "side; latency after the first %d s of %d\n",
        options.size.width(), options.size.height(), options.frameRate, grain, rateKbps,
        settleSeconds, options.seconds);
    std::printf("%-24s %-23s | %-10s | %-12s | %-11s | %s\n", "", "latency ms: p50 p95 p99 max",
        "frames bad", "kbit/s cap", "pict/s drop", "QP");
    MediaTuning adapting;
    adapting.caFile = QFile::encodeName(MediaServices::bedAuthority());
    MediaTuning former = adapting;
    former.adaptiveRate = false;
    MediaTuning::current() = adapting;
    BenchResult now = runBed(options, settleSeconds, grain);
    now.name = u"adapting to the link"_s;
    printBed(now);
    if (!nowOnly) {
        MediaTuning::current() = former;
        BenchResult before = runBed(options, settleSeconds, grain);
        before.name = u"before (quality alone)"_s;
        printBed(before);
        MediaTuning::current() = adapting;
    }
    const double p95 = percentile(now.latencyMs, 0.95);
    return boundMs > 0 && !(p95 < boundMs) ? 1 : 0;
}

static QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).section(u' ', 0, 2)
                                          : QString();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"seconds"_s, u"Length of the measured window."_s, u"N"_s, u"15"_s });
    parser.addOption(
        { u"trials"_s, u"Players joining for the first-frame measure."_s, u"N"_s, u"20"_s });
    parser.addOption({ u"no-cli"_s, u"Measure the media layer only."_s });
    parser.addOption({ u"bed"_s, u"In the bad-network bed, across its rate-limited link."_s });
    parser.addOption({ u"rate"_s, u"With --bed: the link's kbit/s."_s, u"KBIT"_s, u"1000"_s });
    parser.addOption({ u"now-only"_s, u"With --bed: the adapting run alone."_s });
    parser.addOption(
        { u"bound-ms"_s, u"With --bed: fail over this latency p95."_s, u"MS"_s, u"0"_s });
    parser.process(app);

    MediaServices services;
    if (parser.isSet(u"bed"_s)) {
        BenchOptions options;
        options.token = [&](const QString &pseudo) { return services.token(pseudo); };
        options.seconds = qBound(11, parser.value(u"seconds"_s).toInt(), 300);
        return runBedRounds(services, options, parser.value(u"rate"_s).toInt(),
            parser.isSet(u"now-only"_s), parser.value(u"bound-ms"_s).toInt());
    }
    if (!services.start())
        qFatal("%s", qPrintable(services.error()));
    BenchOptions options;
    options.address = MediaConnection::address(services.mediaHost());
    options.token = [&](const QString &pseudo) { return services.token(pseudo); };
    options.seconds = qBound(1, parser.value(u"seconds"_s).toInt(), 120);
    options.trials = qBound(1, parser.value(u"trials"_s).toInt(), 100);

    std::printf("%dx%d at %d frames/s, %d players joining, %d s window; load %s\n",
        options.size.width(), options.size.height(), options.frameRate, options.trials,
        options.seconds, qPrintable(loadAverage()));
    std::printf("%-32s %-23s | %-27s | %-10s | %-5s | %s\n", "",
        "first picture ms: p50 p95 min max", "latency ms: p50 p90 p99 max", "frames bad", "CPU %",
        "kbit/s QP");
    // The layer as it was (a key picture a second, fastest preset, probed format, delayed
    // small writes) against its tuning now, in alternating rounds under the same load.
    const MediaTuning before { .keyIntervalMs = 1000,
        .preset = "ultrafast",
        .probeFormat = true,
        .tcpNoDelay = false,
        .caFile = {} };
    const MediaTuning after;
    BenchResult results[2];
    results[0].name = u"media layer, before"_s;
    results[1].name = u"media layer, now"_s;
    BenchOptions round = options;
    round.trials = qMax(1, options.trials / rounds);
    round.seconds = qMax(1, options.seconds / rounds);
    for (int i = 0; i < 2 * rounds; ++i) {
        MediaTuning::current() = i % 2 ? after : before;
        merge(results[i % 2], runLayer(round));
    }
    MediaTuning::current() = after;
    print(results[0]);
    print(results[1]);
    if (!parser.isSet(u"no-cli"_s)) {
        print(runCli(options, false));
        print(runCli(options, true));
    }
    return 0;
}
