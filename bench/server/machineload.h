#pragma once

#include <QList>
#include <QString>

/// CPU time of a process and its children, living or ended (a database's server and its
/// backends), in clock ticks.
qint64 treeTicks(qint64 pid);

/// What the rest of the machine did during a load run, sampled once a second: CPU time of
/// processes other than the run's own (the server, its database, the load program), the load
/// average, and how long the server's and the load program's threads waited for a CPU. On a
/// shared machine a second in which others took much of it says the tail may not be ours, and
/// one with no CPU idle that the run's threads had to queue for one.
class MachineLoad {
public:
    struct Second {
        double othersCores = 0; ///< busy CPU of the machine less the run's own processes
        double idleCores = 0; ///< CPU that nothing used
        double serverWaitMs = 0; ///< the server's threads runnable but not running, summed
        double clientWaitMs = 0; ///< the same for the load program's threads
    };

    /// `own`: the processes whose CPU is the run's (their children's counted).
    MachineLoad(qint64 serverPid, QList<qint64> own);

    void start(); ///< the measured time begins
    void sample(); ///< a second has gone by

    const QList<Second> &seconds() const { return m_seconds; }
    /// The busiest second of the others, in cores; 0 before any sample.
    double othersPeak() const;
    /// The least idle second, in cores; the machine's cores before any sample.
    double idleLeast() const;
    /// One line's figures: load average at the start and end, others' CPU, waits.
    QString figures() const;
    /// The machine's CPUs, whatever this process is pinned to.
    static int cores();

private:
    struct Point {
        qint64 busy = 0;
        qint64 own = 0;
        qint64 serverWaitNs = 0;
        qint64 clientWaitNs = 0;
        qint64 atMs = 0;
    };
    Point now() const;

    qint64 m_serverPid;
    QList<qint64> m_own;
    Point m_start;
    Point m_last;
    QString m_loadAtStart;
    QList<Second> m_seconds;
};
