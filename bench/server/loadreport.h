#pragma once

#include "loadtally.h"
#include "sockettransport.h"

#include <optional>

/// Resident memory of a process, in KiB; none when it cannot be read.
std::optional<qint64> residentKiB(qint64 pid);

/// Prints a load run's figures: each operation's count, p50, p99 and max, its errors (no
/// answer, 400, 401, 5xx…) and its refusals (404 and 409, which the protocol gives when the
/// other member has just gone or is in a duo); then each kind of item; then the memory.
void report(const QString &label, int members, qint64 seconds, const OperationStats &stats,
    const QHash<Tally::Kind, Delivery> &items, std::optional<qint64> minuteOneKiB,
    std::optional<qint64> endKiB);
