#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

/// What one publish-and-play pipeline measured.
struct BenchResult {
    QString name;
    QList<double> firstFrameMs; ///< one per player that joined a running stream
    QList<double> latencyMs; ///< per played frame: its time code against the clock
    int frames = 0;
    int unreadable = 0; ///< played frames whose time code did not read
    double seconds = 0;
    double cpuPercent = 0; ///< of one core, over the steady window, every process counted
    double kbps = qQNaN(); ///< the published stream (pictures and sound) over the window
    double meanQp = qQNaN(); ///< the pictures' mean quantiser: lower is finer
    double picturesPerSecond = qQNaN(); ///< published, over the window
    qint64 dropped = 0; ///< pictures the publisher dropped for having waited too long
    int capKbps = 0; ///< the pictures' bit rate cap at the end (0: none)
};

struct BenchOptions {
    QString address; ///< the media server's application address
    /// The session token of a member (registered on first use): each stream is published by
    /// the member of its name and played by "spectateur".
    std::function<QByteArray(const QString &pseudo)> token;
    int seconds = 15; ///< length of the steady window
    int trials = 20; ///< players joining for the first-frame measure
    QSize size { 640, 480 };
    int frameRate = 15;
};

/// Runs the event loop until `done` holds or `timeoutMs` passes; false on the timeout.
bool waitFor(const std::function<bool()> &done, int timeoutMs);
void waitMs(int ms);
/// Process CPU seconds (user + system) of this process, or of another by pid.
double cpuSeconds(qint64 pid = 0);
/// Reads the time code of a played picture into `result`.
void measureFrame(BenchResult &result, const QImage &picture);
double percentile(QList<double> values, double fraction);

/// Adds another run's figures: the lists joined, the rates weighed by their windows.
void merge(BenchResult &into, const BenchResult &run);

class MediaConnection;
/// A connection to the media server at `address` as the member of `token`; fatal without one.
std::unique_ptr<MediaConnection> connectTo(const QString &address, const QByteArray &token);

/// The media layer with the current MediaTuning: `trials` joins, then the steady window.
BenchResult runLayer(const BenchOptions &options);
/// In the bad-network bed: the pattern, with `grain`, published and played back at once for
/// `seconds`, glass-to-glass latency measured after the first `settleSeconds`.
BenchResult runBed(const BenchOptions &options, int settleSeconds, int grain);
/// The ffmpeg command-line tools through the same server; `lowLatency` gives them the
/// layer's settings instead of their defaults.
BenchResult runCli(const BenchOptions &options, bool lowLatency);
