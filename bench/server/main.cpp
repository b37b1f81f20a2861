// Load run against a reference server (or any HTTP server) on loopback: N simulated lobby
// members for a fixed time, optionally with sign-ins or uploads beside them; prints requests
// per second, latency percentiles, errors and the server's CPU time per request.
#include "accounts.h"
#include "drivers.h"
#include "epollpoller.h"
#include "loadrun.h"
#include "machineload.h"
#include "poller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Takes the element at index p times the size, rounded down: of five values, 0.5 picks index 2,
// the middle one. With fewer than 100 values 0.99 picks the largest. The list must be sorted
// ascending; the cap keeps p = 1 inside it.
qint64 percentile(const QList<qint64> &sorted, double p)
{
    return sorted.isEmpty()
        ? 0
        : sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(p * sorted.size())));
}

// Takes the list by value because it sorts it: timeline() still needs the caller's order to match
// each latency with its second. Latencies are in microseconds and print as milliseconds; an empty
// list prints zeros.
QString figures(QList<qint64> latencies)
{
    std::sort(latencies.begin(), latencies.end());
    return u"p50=%1ms p99=%2ms max=%3ms"_s.arg(percentile(latencies, 0.50) / 1000.0, 0, 'f', 2)
        .arg(percentile(latencies, 0.99) / 1000.0, 0, 'f', 2)
        .arg((latencies.isEmpty() ? 0 : latencies.last()) / 1000.0, 0, 'f', 2);
}

/// User and system CPU time of a process, in clock ticks; -1 when it cannot be read.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Counting starts after the last ')', since the command name may contain spaces. Index 0 is
    // then the state, and 11 and 12 are user and system time. Children are not included here,
    // unlike in treeTicks().
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Each process is counted with its children, because a database may do its work in backends of its
// own.
qint64 othersTicks(const QList<qint64> &pids)
{
    qint64 sum = 0;
    for (qint64 pid : pids)
        sum += treeTicks(pid);
    return sum;
}

/// A line of /proc/<pid>/status in MiB ("VmRSS", "VmHWM").
QString memory(qint64 pid, const QByteArray &key)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return u"?"_s;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon makes the whole name match. The kernel gives the value in kB, so "VmRSS:
        // 204800 kB" becomes 200MiB; a fraction of a MiB is cut off.
        if (line.startsWith(key + ':'))
            return QString::number(
                       line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong() / 1024)
                + u"MiB"_s;
    }
    return u"?"_s;
}

/// p50, p99 and max of each second's requests (by when they went out), a line each.
QString timeline(const QList<qint64> &latencies, const QList<qint32> &seconds,
    const QList<MachineLoad::Second> &machine)
{
    // Entry i of one list belongs to entry i of the other. With different sizes the pairing is
    // lost, so no timeline is printed.
    if (seconds.size() != latencies.size())
        return u"\n    timeline: not kept for this kind of run"_s;
    QList<QList<qint64>> bySecond;
    for (qsizetype i = 0; i < latencies.size(); ++i) {
        // Grows up to the highest second seen. A second in which nothing was sent stays an empty
        // list and prints as zero requests, so the numbering has no gaps.
        if (seconds[i] >= bySecond.size())
            bySecond.resize(seconds[i] + 1);
        bySecond[seconds[i]].append(latencies[i]);
    }
    QString text;
    for (qsizetype s = 0; s < bySecond.size(); ++s) {
        text += u"\n    second %1: requests=%2 %3"_s.arg(s, 3)
                    .arg(bySecond[s].size(), 6)
                    .arg(figures(bySecond[s]));
        // Matched by position: entry s of the machine's list goes with second s of the requests.
        // The list can be shorter, as sample() drops a tail under half a second, and the line then
        // ends without the machine's part.
        if (s < machine.size())
            text += u" others=%1 idle=%4 server-wait=%2ms client-wait=%3ms"_s
                        .arg(machine[s].othersCores, 0, 'f', 1)
                        .arg(machine[s].serverWaitMs, 0, 'f', 1)
                        .arg(machine[s].clientWaitMs, 0, 'f', 1)
                        .arg(machine[s].idleCores, 0, 'f', 1);
    }
    return text;
}

/// Whether the round measured the server: the load program kept its schedule (requests sent
/// late, its own CPU use), and the machine kept at least `idleFloor` cores idle in every second:
/// below that the run's threads queued for a CPU behind other processes.
QString judgement(const PollStats &s, qint64 selfTicks, qint64 durationMs, int threads,
    const MachineLoad &machine, double idleFloor)
{
    // A percentage: 5 late requests of 4000 give 0.125, which is over the limit below. With
    // nothing sent it is 0.
    const double share = s.sent > 0 ? 100.0 * s.late / s.sent : 0;
    // The load program's average use in cores: 3000 ticks at 100 a second over 10000 ms are 3.0.
    // Read it against the thread count printed after it, since client threads that are all busy
    // cannot keep a schedule.
    const double busy = selfTicks * 1000.0 / sysconf(_SC_CLK_TCK) / durationMs;
    QString text = u" late=%1 (%2%) max-late=%3ms client-cpu=%4/%5"_s.arg(s.late)
                       .arg(share, 0, 'f', 2)
                       .arg(s.maxLateUs / 1000.0, 0, 'f', 1)
                       .arg(busy, 0, 'f', 2)
                       .arg(threads);
    text += machine.figures();
    // Latency counts from when a request was due: past this share of late ones the round
    // measures the load program as much as the server.
    constexpr double JudgedBelow = 0.1;
    // The two limits treat equality differently: a share of exactly 0.1 percent is too late, while
    // idle cores exactly at the floor still pass. Either condition is enough for judged=no, and
    // both reasons are printed when both hold.
    const bool late = share >= JudgedBelow;
    const bool disturbed = machine.idleLeast() < idleFloor;
    text += late || disturbed ? u" judged=no"_s : u" judged=yes"_s;
    if (late)
        text += u"\n    not judged: %1% of the requests went out late (%2% at most)"_s
                    .arg(share, 0, 'f', 2)
                    .arg(JudgedBelow);
    if (disturbed)
        text += u"\n    not judged: %1 cores idle in a second (%2 at least), other processes "
                "taking up to %3"_s.arg(machine.idleLeast(), 0, 'f', 1)
                    .arg(idleFloor, 0, 'f', 1)
                    .arg(machine.othersPeak(), 0, 'f', 1);
    return text;
}

/// Runs `object->start()` on a thread of its own; `done` counts it when it finishes.
template <typename Driver> QThread *onThread(Driver *driver, QCoreApplication &app, int &left)
{
    // The driver must have no parent, or moveToThread() refuses it. It is moved before the thread
    // starts, so that the started signal runs start() on the new thread. The caller keeps the
    // returned thread and has to quit and join it.
    auto *thread = new QThread;
    driver->moveToThread(thread);
    QObject::connect(thread, &QThread::started, driver, &Driver::start);
    QObject::connect(
        driver, &Driver::finished, &app,
        [&left, &app] {
            // Delivered through the application's event queue, so the main thread alone touches
            // the counter and it needs no lock. A driver that finishes before app.exec() is
            // entered has its call wait there, by which time every driver has been counted.
            if (--left == 0)
                app.quit();
        },
        Qt::QueuedConnection);
    ++left;
    thread->start();
    return thread;
}

} // namespace

// Goes through fixed phases: options, accounts, baselines, drivers on their threads, the event
// loop until the last driver finishes, then the report. Returns 2 for options that exclude each
// other, 1 when too few members could register, and 0 otherwise, also for a round that was not
// judged.
int main(int argc, char *argv[])
{
    LoadRun::usePollDispatcher();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const LoadRun run = LoadRun::parse(parser,
        { u"Simulated lobby members."_s, u"20"_s, u"4"_s,
            u"Process whose CPU time per request is reported."_s },
        { { u"per-connection"_s, u"Members sharing one connection."_s, u"n"_s, u"1"_s },
            { u"no-auth"_s,
                u"Register nobody (for a server answering a fixed {}): the tokens of "
                "--accounts, reused in turn, or none."_s },
            { u"accounts"_s, u"File of registered members, reused and extended."_s, u"file"_s },
            { u"also-pid"_s,
                u"Process whose CPU time, with its children's, counts beside the "
                "server's (the database, Redis); repeatable."_s,
                u"pid"_s },
            { u"signins"_s, u"Sign-ins per second beside the lobby."_s, u"n"_s, u"0"_s },
            { u"uploaders"_s, u"Members uploading a 4096x4096 photo in a loop."_s, u"n"_s, u"0"_s },
            { u"warmup-seconds"_s,
                u"Lobby members connected and polling this long before the measured time."_s,
                u"s"_s, u"0"_s },
            { u"timeline"_s,
                u"A line per second of the run: its requests' latencies, the CPU of the "
                "machine's other processes, the time the server waited for a CPU."_s },
            { u"idle-floor"_s,
                u"Cores of the machine left idle in every second of a judged round."_s, u"cores"_s,
                u"1"_s },
            { u"tls-ca"_s,
                u"Lobby members and registrations over TLS, trusting this authority (PEM)."_s,
                u"file"_s } });
    const quint16 port = run.port;
    const int members = run.members;
    // At least 1, because the number of connections is found by dividing by it.
    const int perLine = std::max(1, parser.value(u"per-connection"_s).toInt());
    const int threads = run.threads;
    const qint64 durationMs = run.runMs;
    const double signinRate = parser.value(u"signins"_s).toDouble();
    const int uploaders = parser.value(u"uploaders"_s).toInt();
    const qint64 serverPid = run.serverPid;
    QList<qint64> others;
    for (const QString &pid : parser.values(u"also-pid"_s))
        others << pid.toLongLong();

    std::optional<QSslConfiguration> tls;
    if (parser.isSet(u"tls-ca"_s)) {
        // The sign-in and upload drivers are handed no TLS configuration, so they cannot run
        // beside TLS members.
        if (signinRate > 0 || uploaders > 0) {
            std::fprintf(stderr, "--tls-ca is for lobby members only\n");
            return 2;
        }
        tls = QSslConfiguration::defaultConfiguration();
        // Replaces the list of authorities instead of adding to it, so that only those in the
        // given file are trusted.
        tls->setCaCertificates(QSslCertificate::fromPath(parser.value(u"tls-ca"_s)));
    }
    QList<Account> accounts;
    QList<Account> signers;
    if (parser.isSet(u"no-auth"_s)) {
        // The same headers as the server reads, so that both parse alike.
        const QList<Account> known = Accounts::known(parser.value(u"accounts"_s));
        // With three known members and five needed, the picks are 0, 1, 2, 0, 1. With none known,
        // every member gets an empty account and so an empty token.
        for (int i = 0; i < members + uploaders; ++i)
            accounts << (known.isEmpty() ? Account() : known[i % known.size()]);
    } else {
        // One list serves both roles: the first `members` accounts poll the lobby and the ones
        // after them upload, so no account does both.
        accounts
            = Accounts::ensure(port, members + uploaders, parser.value(u"accounts"_s), 'b', tls);
        // Signed in with the server's own hash cost, so registered now rather than kept.
        if (signinRate > 0)
            signers = Accounts::ensure(port, 20, {}, 's');
        // Checked before anything is measured; the code below indexes the list up to `members`
        // without looking at its size again.
        if (accounts.size() < members + uploaders || (signinRate > 0 && signers.size() < 20)) {
            std::fprintf(stderr, "not enough members could register\n");
            return 1;
        }
    }
    // Comes after the registration, so that a run of 0 seconds still fills the accounts file, and
    // before the rates, which divide by the duration.
    if (durationMs == 0)
        return 0; // registration only
    QList<QByteArray> tokens;
    for (int i = 0; i < members; ++i)
        tokens << accounts[i].token;

    int left = 0;
    QList<QThread *> workers;
    QList<std::function<PollStats()>> pollers;
    // These processes are taken off the machine's busy time; what remains counts as the others'
    // load. A process missing here, such as a database not named with --also-pid, would show up as
    // a disturbance.
    MachineLoad machine(
        serverPid, QList<qint64> { serverPid, QCoreApplication::applicationPid() } + others);
    QTimer perSecond;
    QObject::connect(&perSecond, &QTimer::timeout, &app, [&machine] { machine.sample(); });
    const auto measureFromNow = [&machine, &perSecond] {
        machine.start();
        perSecond.start(1000);
    };
    // These baselines hold for a run without warm-up. With one they are read again when it ends,
    // so that connecting and the early polls stay out of the CPU figures.
    qint64 cpuBefore = cpuTicks(serverPid);
    qint64 othersBefore = othersTicks(others);
    qint64 selfBefore = cpuTicks(QCoreApplication::applicationPid());
    const qint64 warmupMs = parser.value(u"warmup-seconds"_s).toLongLong() * 1000;
    // Only the pollers are told of the warm-up. Sign-ins and uploads get just the duration and
    // would start and end too early.
    if (warmupMs > 0 && (signinRate > 0 || uploaders > 0)) {
        std::fprintf(stderr, "--warmup-seconds is for lobby members only\n");
        return 2;
    }
    if (warmupMs > 0) {
        // Fires inside app.exec(), while main() has not returned, so the locals captured by
        // reference are still there.
        QTimer::singleShot(warmupMs, &app, [&] {
            cpuBefore = cpuTicks(serverPid);
            othersBefore = othersTicks(others);
            selfBefore = cpuTicks(QCoreApplication::applicationPid());
            measureFromNow();
        });
    } else {
        measureFromNow();
    }
    for (int t = 0; t < threads; ++t) {
        // Whole connections to each thread.
        const int lines = (members + perLine - 1) / perLine;
        // The division comes before the multiplication, so the bounds fall on whole connections.
        // Ten members at three per connection make 4 connections; two threads get members 0 to 5
        // and 6 to 9, the end being cut from 12 to 10. With more threads than connections some
        // shares are empty.
        const int from = std::min(members, t * lines / threads * perLine);
        const int to = std::min(members, (t + 1) * lines / threads * perLine);
        const QList<QByteArray> share = tokens.mid(from, to - from);
        // The two poller types share no base here. Each leaves a function returning its PollStats,
        // so that the summing below need not know which one ran.
        if (tls) {
            auto *poller = new Poller(port, share, durationMs, perLine, tls);
            poller->setWarmup(warmupMs);
            pollers << [poller] { return poller->stats(); };
            workers << onThread(poller, app, left);
        } else {
            auto *poller = new EpollPoller(port, share, durationMs, perLine);
            poller->setWarmup(warmupMs);
            pollers << [poller] { return poller->stats(); };
            workers << onThread(poller, app, left);
        }
    }
    SignIns *signIns = nullptr;
    if (signinRate > 0) {
        signIns = new SignIns(port, signers, Accounts::Password, signinRate, durationMs);
        workers << onThread(signIns, app, left);
    }
    Uploads *uploads = nullptr;
    if (uploaders > 0) {
        // The accounts after the polling members, as registered above.
        uploads = new Uploads(port, accounts.mid(members, uploaders), largeJpeg(), durationMs);
        workers << onThread(uploads, app, left);
    }
    // Returns once the last driver has reported finished; the handler in onThread() then quits the
    // application.
    app.exec();
    perSecond.stop();
    // Takes in the time since the last tick of the timer, so that the machine's figures reach to
    // the end of the run. The CPU counters are read straight after, before the joining and sorting
    // below can add to the load program's share.
    machine.sample();
    const qint64 cpuAfter = cpuTicks(serverPid);
    const qint64 othersAfter = othersTicks(others);
    const qint64 selfAfter = cpuTicks(QCoreApplication::applicationPid());
    QList<qint64> latencies;
    QList<qint32> sentSeconds;
    qint64 errors = 0;
    PollStats sending;
    for (QThread *worker : workers) {
        // Every thread is joined before any statistics are read: the drivers wrote them on those
        // threads without a lock visible here, and wait() makes the final values visible to this
        // one.
        worker->quit();
        worker->wait();
    }
    for (const auto &statsOf : pollers) {
        const PollStats s = statsOf();
        // Latencies and seconds are appended poller by poller in the same order, which keeps entry
        // i of both lists together for timeline().
        latencies += s.latenciesUs;
        sentSeconds += s.sentSecond;
        errors += s.errors;
        sending.sent += s.sent;
        sending.late += s.late;
        sending.maxLateUs = std::max(sending.maxLateUs, s.maxLateUs);
    }
    // The request count is the number of latencies kept, and the rate and the CPU per request rest
    // on it. The share of late requests uses the pollers' own count of those sent.
    QString line = u"%1 members=%2 connections=%3 seconds=%4 requests=%5 req/s=%6 %7 errors=%8"_s
                       .arg(run.label, -16)
                       .arg(members)
                       .arg((members + perLine - 1) / perLine)
                       .arg(durationMs / 1000)
                       .arg(latencies.size())
                       .arg(latencies.size() * 1000.0 / durationMs, 0, 'f', 0)
                       .arg(figures(latencies))
                       .arg(errors);
    // Left out when either reading failed, for instance because no pid was given or the server has
    // ended. 500 ticks at 100 a second over 100000 requests are 50 us each.
    if (cpuBefore >= 0 && cpuAfter >= 0 && !latencies.isEmpty()) {
        const double us = (cpuAfter - cpuBefore) * 1e6 / sysconf(_SC_CLK_TCK) / latencies.size();
        line += u" cpu/request=%1us"_s.arg(us, 0, 'f', 1);
        if (!others.isEmpty()) {
            const double more
                = (othersAfter - othersBefore) * 1e6 / sysconf(_SC_CLK_TCK) / latencies.size();
            line += u" others/request=%1us total/request=%2us"_s.arg(more, 0, 'f', 1)
                        .arg(us + more, 0, 'f', 1);
        }
    }
    line += judgement(sending, selfAfter - selfBefore, durationMs, threads, machine,
        parser.value(u"idle-floor"_s).toDouble());
    if (parser.isSet(u"timeline"_s))
        line += timeline(latencies, sentSeconds, machine.seconds());
    for (const auto &[name, driver] : { std::pair<const char *, QObject *> { "signins", signIns },
             std::pair<const char *, QObject *> { "uploads", uploads } }) {
        // Drivers that were not asked for are null and skipped first, so a null signIns can never
        // equal the driver compared below.
        if (!driver)
            continue;
        const DriverStats s = signIns == driver ? signIns->stats() : uploads->stats();
        line += u"\n    %1: done=%2 refused=%3 failed=%4 %5"_s.arg(QLatin1String(name))
                    .arg(s.latenciesUs.size())
                    .arg(s.refused)
                    .arg(s.failed)
                    .arg(figures(s.latenciesUs));
    }
    if (serverPid > 0) {
        // Gives the server a second without load before its resident size is read. The peak covers
        // the process's whole life, so earlier runs against the same server count in it too.
        QThread::sleep(1);
        line += u"\n    server memory: peak %1, %2 a second after the run"_s.arg(
            memory(serverPid, "VmHWM"), memory(serverPid, "VmRSS"));
    }
    std::printf("%s\n", qPrintable(line));
    return 0;
}
