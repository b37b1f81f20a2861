/*
 * Measures from Linux's /proc how busy the machine was beside the run's own processes. now() reads
 * counters that only have meaning as differences: start() keeps the first reading, and each
 * sample() turns the step from the previous one into a per-second entry. figures() spans from
 * start() to the last sample(), so a final sample() must come before it for the run's end to be
 * included. The peaks come from the per-second entries alone.
 */
#include "machineload.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QList<QByteArray> statFields(const QString &path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or a ')', so splitting
    // begins after the last one. For "42 (a b) S 7" index 0 is the state S and index 1 the parent
    // 7. An unreadable file gives an empty list, which callers tell by its size.
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

/// Busy time of all CPUs from /proc/stat's first line, interrupts and steal included.
qint64 machineBusyTicks()
{
    QFile stat(u"/proc/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The label "cpu" is followed by two spaces; simplified() folds them, so that index 0 is the
    // label and index 1 the user time.
    const QList<QByteArray> f = stat.readLine().simplified().split(' ');
    if (f.size() < 9)
        return 0;
    qint64 busy = 0;
    // Indexes 4 and 5, idle and iowait, are left out as not busy. The guest times after steal are
    // already part of user and nice.
    for (int i : { 1, 2, 3, 6, 7, 8 }) // user nice system irq softirq steal
        busy += f[i].toLongLong();
    return busy;
}

/// Time the process's threads spent runnable on a run queue, in ns (schedstat's second field).
qint64 waitNs(qint64 pid)
{
    qint64 sum = 0;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    // A thread that ends between the listing and the open adds nothing.
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + u'/' + task + u"/schedstat"_s);
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> f = file.readAll().simplified().split(' ');
            sum += f.size() > 1 ? f[1].toLongLong() : 0;
        }
    }
    return sum;
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').first())
                                          : u"?"_s;
}

} // namespace

// Adds the process's own user and system time, that of the children it has waited for, and the
// same four figures of each living direct child. A grandchild counts only once its parent has
// waited for it.
qint64 treeTicks(qint64 pid)
{
    const auto ticks = [](const QString &statPath, qint64 *parent) -> qint64 {
        const QList<QByteArray> f = statFields(statPath);
        if (f.size() <= 14)
            return 0;
        *parent = f[1].toLongLong();
        return f[11].toLongLong() + f[12].toLongLong() + f[13].toLongLong() + f[14].toLongLong();
    };
    qint64 parent = 0;
    qint64 sum = ticks(u"/proc/%1/stat"_s.arg(pid), &parent);
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        // Names that are not numbers convert to 0 and are skipped.
        const qint64 child = entry.toLongLong();
        qint64 up = 0;
        const qint64 t = child > 0 ? ticks(u"/proc/%1/stat"_s.arg(child), &up) : 0;
        if (up == pid)
            sum += t;
    }
    return sum;
}

MachineLoad::MachineLoad(qint64 serverPid, QList<qint64> own)
    : m_serverPid(serverPid)
    , m_own(std::move(own))
{
}

MachineLoad::Point MachineLoad::now() const
{
    Point p;
    p.busy = machineBusyTicks();
    // The server's pid is 0 when none was given. treeTicks(0) would take in the processes whose
    // parent is 0, such as init.
    for (qint64 pid : m_own)
        p.own += pid > 0 ? treeTicks(pid) : 0;
    p.serverWaitNs = m_serverPid > 0 ? waitNs(m_serverPid) : 0;
    p.clientWaitNs = waitNs(getpid());
    p.atMs = QDateTime::currentMSecsSinceEpoch();
    return p;
}

void MachineLoad::start()
{
    m_loadAtStart = loadAverage();
    m_start = m_last = now();
    m_seconds.clear();
}

void MachineLoad::sample()
{
    const Point p = now();
    const qint64 ms = p.atMs - m_last.atMs;
    // A short tail (the run's end) is left out of the seconds: its ticks, counted in whole
    // hundredths on every CPU, would say little. It still counts in the run's figures.
    if (ms >= 500) {
        const double tickMs = 1000.0 / sysconf(_SC_CLK_TCK);
        // At 100 ticks a second a tick is 10 ms. If in 1000 ms the machine was busy for 250 ticks
        // and the run's own processes for 150, others used 1.0 core, and 8 CPUs had 5.5 idle. The
        // counters are read one after the other, so a difference can come out slightly negative
        // and is held at 0. Waits become ms per second: 40,000,000 ns in 1000 ms gives 40.
        m_seconds.append(
            { std::max(0.0, double(p.busy - m_last.busy - (p.own - m_last.own))) * tickMs / ms,
                std::max(0.0, cores() - double(p.busy - m_last.busy) * tickMs / ms),
                double(p.serverWaitNs - m_last.serverWaitNs) / 1e3 / ms,
                double(p.clientWaitNs - m_last.clientWaitNs) / 1e3 / ms });
    }
    // Moves on even when no entry was added, so that figures() includes the short tail.
    m_last = p;
}

double MachineLoad::othersPeak() const
{
    double peak = 0;
    for (const Second &s : m_seconds)
        peak = std::max(peak, s.othersCores);
    return peak;
}

double MachineLoad::idleLeast() const
{
    double least = cores();
    for (const Second &s : m_seconds)
        least = std::min(least, s.idleCores);
    return least;
}

QString MachineLoad::figures() const
{
    // At least 1, because figures() divides by it even when no sample() followed start().
    const double ms = std::max<qint64>(1, m_last.atMs - m_start.atMs);
    const double tickMs = 1000.0 / sysconf(_SC_CLK_TCK);
    const double others
        = std::max(0.0, double(m_last.busy - m_start.busy - (m_last.own - m_start.own))) * tickMs
        / ms;
    double serverWaitPeak = 0;
    for (const Second &s : m_seconds)
        serverWaitPeak = std::max(serverWaitPeak, s.serverWaitMs);
    // arg() fills the lowest number left, so the values follow in the order of the numbers and not
    // of the text: the idle figure is %9 and comes last. The second load average is read at this
    // call.
    return u" load=%1-%2 others-cpu=%3/%4/%5 idle-least=%9 server-wait=%6/%7ms/s client-wait=%8ms/s"_s
        .arg(m_loadAtStart, loadAverage())
        .arg(others, 0, 'f', 1)
        .arg(othersPeak(), 0, 'f', 1)
        .arg(cores())
        .arg((m_last.serverWaitNs - m_start.serverWaitNs) / 1e6 * 1000 / ms, 0, 'f', 1)
        .arg(serverWaitPeak, 0, 'f', 1)
        .arg((m_last.clientWaitNs - m_start.clientWaitNs) / 1e6 * 1000 / ms, 0, 'f', 1)
        .arg(idleLeast(), 0, 'f', 1);
}

int MachineLoad::cores()
{
    return int(sysconf(_SC_NPROCESSORS_ONLN));
}
