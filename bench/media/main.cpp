// Publishes the synthetic pattern and plays it back through the local media server, with the
// media layer and, for comparison, with the ffmpeg command-line tools; prints time to first
// frame, glass-to-glass latency read from the time code, and CPU cost.
#include "benchrun.h"
#include "mediaconnection.h"
#include "mediaservices.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

// Fractions 0 and 1 give the smallest and the largest sample. A list without samples prints as
// nan, which tells a failed measure from a fast one.
static void print(const BenchResult &r)
{
    std::printf("%-34s %7.0f %7.0f %7.0f | %6.0f %6.0f %6.0f %6.0f | %5d %4d | %6.1f\n",
        qPrintable(r.name), percentile(r.firstFrameMs, 0.5), percentile(r.firstFrameMs, 0),
        percentile(r.firstFrameMs, 1), percentile(r.latencyMs, 0.5), percentile(r.latencyMs, 0.9),
        percentile(r.latencyMs, 0.99), percentile(r.latencyMs, 1), r.frames, r.unreadable,
        r.cpuPercent);
    // Each row shows as soon as its run ends, even when the output goes to a file or a pipe.
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    // Must be set before the application object is built, because that is when Qt picks its
    // platform plug-in. It lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"seconds"_s, u"Length of the measured window."_s, u"N"_s, u"15"_s });
    parser.addOption(
        { u"trials"_s, u"Players joining for the first-frame measure."_s, u"N"_s, u"5"_s });
    parser.addOption({ u"no-cli"_s, u"Measure the media layer only."_s });
    parser.process(app);

    MediaServices services;
    if (!services.start())
        qFatal("%s", qPrintable(services.error()));
    BenchOptions options;
    options.address = MediaConnection::address(services.mediaHost());
    // Holds services by reference, so services must live until the last run has returned.
    options.token = [&](const QString &pseudo) { return services.token(pseudo); };
    // Text that is not a number converts to 0 and is raised to 1. The lower bound matters: seconds
    // ends up as a divisor, and runCli needs at least one trial to have a player.
    options.seconds = qBound(1, parser.value(u"seconds"_s).toInt(), 120);
    options.trials = qBound(1, parser.value(u"trials"_s).toInt(), 20);

    std::printf("%dx%d at %d frames/s, %d players joining, %d s window\n", options.size.width(),
        options.size.height(), options.frameRate, options.trials, options.seconds);
    std::printf("%-34s %23s | %27s | %10s | %6s\n", "", "first frame ms: med min max",
        "latency ms: p50 p90 p99 max", "frames bad", "CPU %");
    // The runs follow one another, so that no pipeline adds load while another is measured.
    print(runLayer(options));
    if (!parser.isSet(u"no-cli"_s)) {
        print(runCli(options, false));
        print(runCli(options, true));
    }
    return 0;
}
