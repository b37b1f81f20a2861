#include "benchrun.h"

#include "timecode.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <sys/resource.h>
#include <unistd.h>

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void waitMs(int ms)
{
    waitFor([] { return false; }, ms);
}

double cpuSeconds(qint64 pid)
{
    if (pid == 0) {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // Fields 14 and 15 (user, system ticks) follow the parenthesised command name.
    const QByteArray line = stat.readAll();
    // The cut follows the last ')' because a command name may contain one. The list then starts at
    // field 3, so index 11 is field 14.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
}

void measureFrame(BenchResult &result, const QImage &picture)
{
    ++result.frames;
    if (const auto code = TimeCode::read(picture))
        result.latencyMs << double(TimeCode::elapsed(*code, TimeCode::now()));
    else
        ++result.unreadable;
}

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return qQNaN();
    std::sort(values.begin(), values.end());
    // Ten values at 0.5 give index 5; at 1 the product is 10, held to index 9.
    return values.at(qMin(values.size() - 1, qsizetype(fraction * values.size())));
}

void merge(BenchResult &into, const BenchResult &run)
{
    const double seconds = into.seconds + run.seconds;
    const auto weigh = [&](double a, double b) {
        return std::isnan(a) ? b : (a * into.seconds + b * run.seconds) / seconds;
    };
    into.cpuPercent = weigh(into.cpuPercent, run.cpuPercent);
    into.kbps = weigh(into.kbps, run.kbps);
    into.meanQp = weigh(into.meanQp, run.meanQp);
    into.seconds = seconds;
    into.firstFrameMs << run.firstFrameMs;
    into.latencyMs << run.latencyMs;
    into.frames += run.frames;
    into.unreadable += run.unreadable;
}
