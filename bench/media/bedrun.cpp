#include "benchrun.h"
#include "incomingstream.h"
#include "mediaconnection.h"
#include "outgoingstream.h"
#include "syntheticsource.h"

#include <QElapsedTimer>
#include <QVideoFrame>
#include <QVideoSink>

using namespace Qt::StringLiterals;

BenchResult runBed(const BenchOptions &options, int settleSeconds, int grain)
{
    BenchResult result;
    // Each run its own stream: a late end of one cannot feed the next.
    static int runs = 0;
    const QString name = u"bancbed%1"_s.arg(++runs);
    auto publisher = connectTo(options.address, options.token(name));
    auto player = connectTo(options.address, options.token(u"spectateur"_s));
    SyntheticSource source(
        { .size = options.size, .frameRate = options.frameRate, .grain = grain });
    QElapsedTimer clock;
    clock.start();
    OutgoingStream *published = publisher->publish(name, &source);
    QVideoSink sink;
    bool steady = false;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame &frame) {
        if (steady)
            measureFrame(result, frame.toImage());
    });
    player->play(name, &sink, options.size);
    waitMs(settleSeconds * 1000);
    const qint64 bytesBefore = published->bytesSent();
    const qint64 picturesBefore = published->picturesSent();
    const qint64 droppedBefore = published->picturesDropped();
    QElapsedTimer window;
    window.start();
    steady = true;
    waitMs((options.seconds - settleSeconds) * 1000);
    steady = false;
    result.seconds = window.elapsed() / 1000.0;
    result.kbps = (published->bytesSent() - bytesBefore) * 8 / 1000.0 / result.seconds;
    result.picturesPerSecond = (published->picturesSent() - picturesBefore) / result.seconds;
    result.dropped = published->picturesDropped() - droppedBefore;
    result.capKbps = published->videoKbps();
    result.meanQp = published->meanVideoQp();
    publisher->close();
    player->close();
    return result;
}
