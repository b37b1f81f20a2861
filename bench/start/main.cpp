// Starts the client and a bare Material window under an Xvfb of its own, in interleaved
// rounds, and prints the time to each one's first frame, its resident memory at rest, and
// the shared objects it has mapped; the client once on its first screen, once on the lobby,
// and the bare window also with a few controls (what drawing any first screen costs). Then the
// shared objects that the client maps at start and the bare window does not.
//   bench_start [--rounds N] [--settle-ms N]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

struct Program {
    const char *name;
    QString path;
    QStringList arguments;
    QByteArray ready; ///< the line on standard error that says it is there
    QList<double> firstFrameMs, rssMiB;
    QSet<QString> sharedObjects;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? qQNaN() : values.at(values.size() / 2);
}

QString procFile(qint64 pid, const char *name)
{
    QFile file(u"/proc/%1/%2"_s.arg(pid).arg(QLatin1StringView(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

double rssMiB(qint64 pid)
{
    const QString status = procFile(pid, "status");
    const qsizetype at = status.indexOf(u"VmRSS:"_s);
    return at < 0 ? qQNaN() : status.mid(at + 6).section(u'k', 0, 0).trimmed().toDouble() / 1024;
}

QSet<QString> sharedObjects(qint64 pid)
{
    QSet<QString> paths;
    for (const QString &line : procFile(pid, "maps").split(u'\n'))
        if (line.contains(u".so"_s))
            paths.insert(line.section(u' ', -1));
    return paths;
}

/// Runs one start: the first frame from the scene graph's timing line (either render loop), the
/// memory once the program has said it is ready and `settleMs` more have passed.
bool measure(Program &program, const QProcessEnvironment &env, int settleMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Waiting for output waits on the read channel: the timing lines come on standard error.
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    clock.start();
    process.start(program.path, program.arguments);
    QByteArray err;
    double firstFrame = qQNaN();
    bool ready = program.ready.isEmpty();
    while (clock.elapsed() < 30'000 && (std::isnan(firstFrame) || !ready)) {
        process.waitForReadyRead(50);
        err += process.readAllStandardError();
        if (std::isnan(firstFrame) && err.contains(" rendered "))
            firstFrame = double(clock.elapsed());
        ready = ready || err.contains(program.ready);
        if (process.state() == QProcess::NotRunning)
            break;
    }
    bool ok = !std::isnan(firstFrame) && ready;
    if (ok) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < settleMs) {
            process.waitForReadyRead(100);
            process.readAllStandardError();
        }
        program.firstFrameMs << firstFrame;
        program.rssMiB << rssMiB(process.processId());
        program.sharedObjects = sharedObjects(process.processId());
    } else {
        std::fprintf(stderr, "%s did not start: %s\n", program.name, err.right(400).constData());
    }
    process.kill();
    process.waitForFinished();
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"rounds"_s, u"Starts of each program."_s, u"N"_s, u"10"_s });
    parser.addOption({ u"settle-ms"_s, u"Rest before the memory is read."_s, u"N"_s, u"3000"_s });
    parser.process(app);
    const int rounds = qBound(1, parser.value(u"rounds"_s).toInt(), 100);
    const int settleMs = qBound(0, parser.value(u"settle-ms"_s).toInt(), 60'000);

    QProcess xvfb;
    xvfb.start(u"Xvfb"_s,
        { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x900x24"_s, u"-nolisten"_s,
            u"tcp"_s });
    if (!xvfb.waitForReadyRead(10'000))
        qFatal("Xvfb did not start");
    const QString display = u":"_s + QString::fromLatin1(xvfb.readAllStandardOutput().trimmed());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"QT_LOGGING_RULES"_s, u"qt.scenegraph.time.renderloop=true"_s);

    Program programs[] = {
        { "bare Material window", QStringLiteral(BARE_BIN), {}, {}, {}, {}, {} },
        { "velunor, first screen", QStringLiteral(CLIENT_BIN), {}, {}, {}, {}, {} },
        { "velunor, on the lobby", QStringLiteral(LOBBY_BIN), {}, "lobby open", {}, {}, {} },
        { "bare, five controls", QStringLiteral(BARE_BIN), { u"--controls"_s }, {}, {}, {}, {} },
    };
    constexpr int count = int(std::size(programs));
    QFile loadavg(u"/proc/loadavg"_s);
    loadavg.open(QIODevice::ReadOnly);
    std::printf("%d interleaved rounds under Xvfb %s, memory read %d ms after; load %s\n", rounds,
        qPrintable(display), settleMs,
        qPrintable(QString::fromLatin1(loadavg.readLine()).section(u' ', 0, 2)));
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < count; ++i) // each round starts with the next program
            measure(programs[(round + i) % count], env, settleMs);
    xvfb.kill();
    xvfb.waitForFinished();

    std::printf("%-24s %-26s | %-8s | %s\n", "", "first frame ms: p50 min max", "RSS MiB",
        "shared objects");
    for (const Program &p : programs) {
        const auto [low, high] = std::minmax_element(p.firstFrameMs.begin(), p.firstFrameMs.end());
        std::printf("%-24s %6.0f %6.0f %6.0f %6s | %8.1f | %d\n", p.name, median(p.firstFrameMs),
            p.firstFrameMs.isEmpty() ? qQNaN() : *low, p.firstFrameMs.isEmpty() ? qQNaN() : *high,
            "", median(p.rssMiB), int(p.sharedObjects.size()));
    }
    std::printf("(the lobby's first frame follows the start of its reference server)\n");
    const Program &bare = programs[0];
    std::printf("ratios to the bare window: first frame %.2f, RSS on the first screen %.2f, RSS on "
                "the lobby %.2f\n",
        median(programs[1].firstFrameMs) / median(bare.firstFrameMs),
        median(programs[1].rssMiB) / median(bare.rssMiB),
        median(programs[2].rssMiB) / median(bare.rssMiB));
    const Program &controls = programs[3];
    std::printf("ratios to the window with five controls: first frame %.2f, RSS on the first "
                "screen %.2f\n",
        median(programs[1].firstFrameMs) / median(controls.firstFrameMs),
        median(programs[1].rssMiB) / median(controls.rssMiB));
    QStringList extra;
    for (const QString &path : programs[1].sharedObjects - bare.sharedObjects)
        extra << path.section(u'/', -1);
    extra.sort();
    std::printf("mapped at start by the client only: %s\n", qPrintable(extra.join(u", "_s)));
    return 0;
}
