#include "measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <algorithm>

using namespace Qt::StringLiterals;

ProcessRun runProcess(const QStringList &argv)
{
    // Started from the small launcher: a process inherits the peak of the one it replaces,
    // so starting it from this one would count this benchmark's own memory.
    QProcess launcher;
    launcher.start(
        QDir(QCoreApplication::applicationDirPath()).filePath(u"bench_photo_peak"_s), argv);
    ProcessRun run;
    if (!launcher.waitForFinished(-1) || launcher.exitCode() != 0)
        return run;
    const QList<QByteArray> fields = launcher.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        return run;
    run.ms = fields[0].toDouble();
    run.peakKb = fields[1].toLong();
    run.ok = fields[2] == "0";
    run.cpuMs = fields[3].toDouble();
    return run;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
