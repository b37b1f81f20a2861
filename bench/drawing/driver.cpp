#include "drawing.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QStringList scenes { u"lobby"_s, u"duo"_s, u"room"_s };
// A scene's set-up (two servers, sign-in, the partner's first pictures) on top of its window.
constexpr int setupAllowanceMs = 90'000;

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).section(u' ', 0, 2)
                                          : QString();
}

QString startXvfb(QProcess &xvfb)
{
    xvfb.start(u"Xvfb"_s,
        { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x900x24"_s, u"-nolisten"_s,
            u"tcp"_s });
    if (!xvfb.waitForReadyRead(10'000))
        return {};
    return u":"_s + QString::fromLatin1(xvfb.readAllStandardOutput().trimmed());
}

DrawingFigures runOne(const QStringList &arguments, const QProcessEnvironment &env, int seconds)
{
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(QCoreApplication::applicationFilePath(), arguments);
    if (!client.waitForFinished(seconds * 1000 + setupAllowanceMs)) {
        client.kill();
        client.waitForFinished();
    }
    DrawingFigures figures;
    for (const QByteArray &line : client.readAllStandardOutput().split('\n'))
        if (line.startsWith("figures "))
            figures = DrawingFigures::fromLine(line);
    return figures;
}

void print(const DrawingFigures &f)
{
    if (f.scene.isEmpty()) {
        std::printf("(a scene gave no figures)\n");
        return;
    }
    std::printf("%-6s %6.1f | %7d %8.2f | %8d %9.2f | %6.1f\n", qPrintable(f.scene), f.seconds,
        f.framesDrawn, f.framesDrawn / f.seconds, f.videoFrames,
        f.videoFrames ? double(f.framesDrawn) / f.videoFrames : qQNaN(), f.cpuPercent);
    std::fflush(stdout);
}

} // namespace

QByteArray DrawingFigures::toLine() const
{
    return u"figures %1 %2 %3 %4 %5"_s.arg(scene)
        .arg(seconds)
        .arg(framesDrawn)
        .arg(videoFrames)
        .arg(cpuPercent)
        .toUtf8();
}

DrawingFigures DrawingFigures::fromLine(const QByteArray &line)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 6)
        return {};
    return { QString::fromUtf8(parts[1]), parts[2].toDouble(), parts[3].toInt(), parts[4].toInt(),
        parts[5].toDouble() };
}

int runDriver(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"seconds"_s, u"Length of each measured window."_s, u"N"_s, u"10"_s });
    parser.addOption({ u"rounds"_s, u"Runs of each scene."_s, u"N"_s, u"1"_s });
    parser.addOption({ u"shots"_s, u"A picture of each scene's end into DIR."_s, u"DIR"_s });
    parser.process(app);
    const int seconds = qBound(1, parser.value(u"seconds"_s).toInt(), 300);
    const int rounds = qBound(1, parser.value(u"rounds"_s).toInt(), 20);

    QProcess xvfb;
    const QString display = startXvfb(xvfb);
    if (display.isEmpty())
        qFatal("Xvfb did not start");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);

    std::printf("480x800 window under Xvfb %s (no GPU: OpenGL rasterised on the CPU), %d s "
                "windows; load %s\n",
        qPrintable(display), seconds, qPrintable(loadAverage()));
    std::printf("%-6s %6s | %7s %8s | %8s %9s | %6s\n", "scene", "s", "drawn", "drawn/s",
        "pictures", "drawn/pic", "CPU %");
    for (int round = 0; round < rounds; ++round)
        for (const QString &scene : scenes) {
            QStringList arguments { u"scene"_s, scene, QString::number(seconds) };
            if (parser.isSet(u"shots"_s))
                arguments << QDir(parser.value(u"shots"_s)).filePath(scene + u".png"_s);
            print(runOne(arguments, env, seconds));
        }
    std::printf("load after: %s\n", qPrintable(loadAverage()));
    xvfb.kill();
    xvfb.waitForFinished();
    return 0;
}
