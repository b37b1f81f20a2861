/*
 * Turns the samples and counters of a load run into text tables on standard output, and reads a
 * process's resident memory from Linux's /proc. The report takes all its figures from its
 * arguments and changes none of them. One predicate separates refusals from errors, both in the
 * rows by operation and in the breakdown by status, so the breakdown adds up to the printed error
 * total.
 */
#include "loadreport.h"

#include <QFile>
#include <QMap>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Takes the sample at index p * size, cut to a whole number and capped at the last, without
// interpolation: for 5 samples p50 is index 2, for 50 samples p99 is index 49. The list must be
// sorted and in microseconds; an empty one gives 0.
double percentileMs(const QList<qint32> &sorted, double p)
{
    return sorted.isEmpty()
        ? 0
        : sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(p * sorted.size()))) / 1000.0;
}

bool refusal(int status)
{
    return status == 404 || status == 409;
}

} // namespace

std::optional<qint64> residentKiB(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A line such as "VmRSS: 5120 kB" loses its six-character prefix and the padding, and its
    // first word gives 5120.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return std::nullopt;
}

void report(const QString &label, int members, qint64 seconds, const OperationStats &stats,
    const QHash<Tally::Kind, Delivery> &items, std::optional<qint64> minuteOneKiB,
    std::optional<qint64> endKiB)
{
    std::printf("%s members=%d seconds=%lld\n", qPrintable(label), members, qlonglong(seconds));
    std::printf("  %-34s %9s %8s %8s %8s %7s %8s\n", "operation", "answered", "p50 ms", "p99 ms",
        "max ms", "errors", "refusals");
    // An operation may have only latencies or only other statuses, so the names come from both
    // maps. Sorting brings equal names together, which unique() needs to drop them.
    QStringList paths = stats.latencyUs.keys() + stats.statuses.keys();
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    qint64 allErrors = 0;
    for (const QString &path : std::as_const(paths)) {
        QList<qint32> sorted = stats.latencyUs.value(path);
        std::sort(sorted.begin(), sorted.end());
        qint64 errors = 0, refusals = 0;
        const auto statuses = stats.statuses.value(path);
        for (auto it = statuses.begin(); it != statuses.end(); ++it)
            (refusal(it.key()) ? refusals : errors) += it.value();
        allErrors += errors;
        std::printf("  %-34s %9lld %8.2f %8.2f %8.2f %7lld %8lld\n", qPrintable(path),
            qlonglong(sorted.size()), percentileMs(sorted, 0.5), percentileMs(sorted, 0.99),
            sorted.isEmpty() ? 0.0 : sorted.last() / 1000.0, qlonglong(errors),
            qlonglong(refusals));
    }
    std::printf("  errors in all: %lld (requests sent again once: %lld)\n", qlonglong(allErrors),
        qlonglong(stats.retried));
    // What the errors were: no answer (0), past the deadline (-1), or the status given.
    QMap<int, qint64> byStatus;
    for (const auto &statuses : stats.statuses)
        for (auto it = statuses.begin(); it != statuses.end(); ++it)
            if (!refusal(it.key()))
                byStatus[it.key()] += it.value();
    if (!byStatus.isEmpty()) {
        std::printf("  errors by status:");
        // QMap goes by ascending key, so -1 and 0 come before the HTTP statuses.
        for (auto it = byStatus.cbegin(); it != byStatus.cend(); ++it)
            std::printf(" %d: %lld", it.key(), qlonglong(it.value()));
        std::printf("\n");
    }
    std::printf("  %-14s %8s %8s %11s %9s %6s %10s %12s\n", "items", "stored", "failed",
        "deliveries", "reached", "lost", "duplicated", "misdelivered");
    // The list fixes the order of the rows, and a kind absent from items still gets its row, from
    // a default Delivery.
    const std::pair<Tally::Kind, const char *> kinds[]
        = { { Tally::Live, "live messages" }, { Tally::DuoLine, "duo lines" },
              { Tally::Room, "room messages" }, { Tally::Mail, "mail" } };
    for (const auto &[kind, name] : kinds) {
        const Delivery d = items.value(kind);
        std::printf("  %-14s %8lld %8lld %11lld %9lld %6lld %10lld %12lld\n", name,
            qlonglong(d.sent), qlonglong(d.failed), qlonglong(d.deliveries), qlonglong(d.reached),
            qlonglong(d.lost), qlonglong(d.duplicated), qlonglong(d.misdelivered));
    }
    if (const Delivery d = items.value(Tally::DuoLine); d.lost > 0)
        std::printf("  duo lines lost that were stored after the partner's last poll of the duo "
                    "(it ended before he asked again): %lld of %lld\n",
            qlonglong(d.lostAfterLastRead), qlonglong(d.lost));
    if (const Delivery d = items.value(Tally::Room); d.lost > 0)
        std::printf("  room messages lost that were stored after the reader's last poll of the "
                    "board: %lld of %lld\n",
            qlonglong(d.lostAfterLastRead), qlonglong(d.lost));
    // Needs both readings. From 102400 to 112640 KiB it prints 100.0 MiB, 110.0 MiB and +10.0 %;
    // max() avoids a division by zero when the first reading is 0.
    if (minuteOneKiB && endKiB)
        std::printf("  server memory: minute 1 %.1f MiB, end %.1f MiB (%+.1f %%)\n",
            *minuteOneKiB / 1024.0, *endKiB / 1024.0,
            100.0 * (*endKiB - *minuteOneKiB) / std::max<qint64>(1, *minuteOneKiB));
    // Output to a file or a pipe is buffered in blocks; flushing makes the report appear now
    // rather than at exit.
    std::fflush(stdout);
}
