#pragma once

#include "syntheticsource.h"

#include <QColor>
#include <QImage>
#include <QVideoFrame>
#include <QVideoSink>

/// What a player shows: the pictures it got, and whether the last one carries a source's mark.
struct MediaScreen {
    MediaScreen()
    {
        QObject::connect(
            &sink, &QVideoSink::videoFrameChanged, &sink, [this](const QVideoFrame &f) {
                last = f;
                ++frames;
            });
    }
    /// The band colour of the last picture is near `mark`.
    bool shows(const QColor &mark) const
    {
        const QImage picture = last.toImage();
        if (picture.isNull())
            return false;
        const QColor band = picture.pixelColor(SyntheticSource::markBand(picture.size()).center());
        return qAbs(band.red() - mark.red()) < 60 && qAbs(band.green() - mark.green()) < 60
            && qAbs(band.blue() - mark.blue()) < 60;
    }
    QVideoSink sink;
    QVideoFrame last;
    int frames = 0;
};
