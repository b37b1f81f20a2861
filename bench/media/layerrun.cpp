/*
 * Publishes a synthetic stream over one server connection, plays it over another, and measures
 * both ends in this process. Repeated joins give the first-frame times; the player left by the
 * last join then stays open for the steady window. Callbacks only set flags or add to the shared
 * result, and they run while waitFor or waitMs turns the event loop.
 */
#include "benchrun.h"
#include "incomingstream.h"
#include "mediaconnection.h"
#include "outgoingstream.h"
#include "syntheticsource.h"

#include <QElapsedTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

using namespace Qt::StringLiterals;

std::unique_ptr<MediaConnection> connectTo(const QString &address, const QByteArray &token)
{
    auto connection = std::make_unique<MediaConnection>();
    connection->connectTo(address, token);
    if (!waitFor([&] { return connection->isConnected(); }, 5000))
        qFatal("no connection to the media server at %s", qPrintable(address));
    return connection;
}

// Needs at least one trial, because the steady window and the final close use the last join's
// player.
BenchResult runLayer(const BenchOptions &options)
{
    BenchResult result;
    auto publisher = connectTo(options.address, options.token(u"banccouche"_s));
    auto player = connectTo(options.address, options.token(u"spectateur"_s));
    SyntheticSource source({ .size = options.size, .frameRate = options.frameRate });
    OutgoingStream *published = publisher->publish(u"banccouche"_s, &source);
    bool publishing = false;
    QObject::connect(published, &OutgoingStream::publishing, [&] { publishing = true; });
    if (!waitFor([&] { return publishing; }, 5000))
        qFatal("publishing did not start");

    QVideoSink sink;
    bool steady = false;
    // Connected before the first join, so `steady` keeps the pictures of the join phase out of the
    // latency figures.
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &frame) {
        if (steady)
            measureFrame(result, frame.toImage());
    });
    IncomingStream *played = nullptr;
    bool shown = false;
    for (int trial = 0; trial < options.trials; ++trial) {
        if (played)
            played->close();
        // Join at a different point of the key-picture interval each time.
        waitMs(1000 + trial * 1000 / options.trials);
        QElapsedTimer clock;
        clock.start();
        // Cleared before play, so the previous player's flag cannot end this wait at once. A join
        // that times out adds no sample.
        shown = false;
        played = player->play(u"banccouche"_s, &sink, options.size);
        QObject::connect(played, &IncomingStream::playing, played, [&] { shown = true; });
        if (waitFor([&] { return shown; }, 15'000))
            result.firstFrameMs << double(clock.elapsed());
    }
    // Read after the joins, so their cost stays out. Publisher and player both run in this
    // process, so the figure covers the two.
    const double cpuBefore = cpuSeconds();
    const qint64 bytesBefore = published->bytesSent();
    QElapsedTimer window;
    window.start();
    steady = true;
    waitMs(options.seconds * 1000);
    steady = false;
    result.seconds = window.elapsed() / 1000.0;
    result.cpuPercent = 100 * (cpuSeconds() - cpuBefore) / result.seconds;
    // Bytes to kbit/s over the measured time: 1,500,000 bytes in 15 s give 800.
    result.kbps = (published->bytesSent() - bytesBefore) * 8 / 1000.0 / result.seconds;
    result.meanQp = published->meanVideoQp();
    publisher->close();
    player->close();
    return result;
}
