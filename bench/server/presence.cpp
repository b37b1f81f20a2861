// Presence sweeps with many members present: how long each sweep holds the live state's lock,
// which every request takes to stamp its member, and the longest stamp that waited behind one.
//   velunor-presence-bench [--members "10000 30000 100000"] [--sweeps 20]
#include "core/clock.h"
#include "live/memorylivestate.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using Steady = std::chrono::steady_clock;

qint64 microsSince(Steady::time_point from)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - from).count();
}

void measure(int members, int sweeps)
{
    SystemClock clock;
    MemoryLiveState live(clock);
    for (int m = 1; m <= members; ++m)
        live.touch(m);
    // A serving thread's stamps beside the sweeps, as every request makes one.
    std::atomic<bool> stop = false;
    qint64 longestStamp = 0;
    std::thread stamps([&] {
        for (qint64 m = 1; !stop.load(std::memory_order_relaxed); m = m % members + 1) {
            const Steady::time_point from = Steady::now();
            live.touch(m);
            longestStamp = std::max(longestStamp, microsSince(from));
        }
    });
    QList<qint64> held;
    for (int i = 0; i < sweeps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Steady::time_point from = Steady::now();
        live.sweep(); // nobody is gone: the whole set is walked
        held << microsSince(from);
    }
    stop = true;
    stamps.join();
    std::sort(held.begin(), held.end());
    std::printf("presence sweep members=%d sweeps=%d held p50=%lldus max=%lldus, longest "
                "stamp beside them %lldus\n",
        members, sweeps, held[held.size() / 2], held.last(), longestStamp);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOptions({ { u"members"_s, u"Members present, a run for each."_s, u"list"_s,
                            u"10000 30000 100000"_s },
        { u"sweeps"_s, u"Sweeps timed in each run."_s, u"n"_s, u"20"_s } });
    parser.process(app);
    for (const QString &n : parser.value(u"members"_s).split(u' ', Qt::SkipEmptyParts))
        measure(n.toInt(), std::max(1, parser.value(u"sweeps"_s).toInt()));
    return 0;
}
