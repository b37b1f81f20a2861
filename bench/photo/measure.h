#pragma once

#include <QList>
#include <QStringList>

struct ProcessRun {
    double ms = 0; // wall time from start to exit
    long peakKb = 0; // largest resident set of the process and the children it waited for
    double cpuMs = 0; // processor time, user and system, of the process and those children
    bool ok = false;
};

/// Runs a program to its end with its output discarded.
ProcessRun runProcess(const QStringList &argv);

double median(QList<double> values);
