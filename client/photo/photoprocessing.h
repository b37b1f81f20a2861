#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace PhotoProcessing {

/// How a picture is drawn into its box: one transform scales and turns it.
struct Plan {
    double scale = 1; // source pixels per output pixel
    int rotation = 0; // degrees as kept from EXIF: 0, 180, -90 or 90
    QSizeF exact; // output size before truncation, turned
    QSize size; // output size in whole pixels
};

/// The drawing a picture of the given size needs in a box whose sides are above 0, or none
/// when it already fits and stays upright.
std::optional<Plan> plan(const QSize &source, const QSize &box, int rotation);

/// Draws the decoded picture through the plan. The picture may be a reduced decode of the
/// source: the output size stays the plan's.
QImage render(const QImage &decoded, const Plan &plan);

/// The smallest DCT-scaled size (n/8 of the source, n from 1 to 7, rounded down) not below
/// what the plan draws from; the source size itself when no reduction helps.
QSize reducedDecodeSize(const QSize &source, const Plan &plan);

struct Decoded {
    QImage image;
    QSize sourceSize; // before any reduction
    int error = 0;
    QString errorText;
};

/// Decodes a picture, without applying its orientation. Given the source size, reducedSize
/// may ask for a smaller decode, which is only honoured for JPEG sources.
Decoded decode(QIODevice *device, const std::function<QSize(const QSize &)> &reducedSize = {});

} // namespace PhotoProcessing
