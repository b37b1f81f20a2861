#include "photoprocessing.h"

#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

bool isQuarterTurn(int rotation)
{
    return rotation == 90 || rotation == -90;
}

// What the plan draws, in the source's own orientation.
QSizeF unturned(const PhotoProcessing::Plan &plan)
{
    return isQuarterTurn(plan.rotation) ? plan.exact.transposed() : plan.exact;
}

} // namespace

namespace PhotoProcessing {

std::optional<Plan> plan(const QSize &source, const QSize &box, int rotation)
{
    double scale
        = std::max(double(source.width()) / box.width(), double(source.height()) / box.height());
    if (scale == 0)
        scale = 1;
    if (scale <= 1 && rotation == 0)
        return std::nullopt;
    Plan p { scale, rotation, QSizeF(source.width() / scale, source.height() / scale), {} };
    if (isQuarterTurn(rotation))
        p.exact.transpose();
    // Truncated like the box arithmetic always was; a sliver still keeps one pixel.
    p.size = QSize(std::max(1, int(p.exact.width())), std::max(1, int(p.exact.height())));
    return p;
}

QImage render(const QImage &decoded, const Plan &plan)
{
    const QSizeF drawn = unturned(plan);
    const QTransform transform
        = QTransform::fromTranslate(-decoded.width() / 2.0, -decoded.height() / 2.0)
        * QTransform::fromScale(drawn.width() / decoded.width(), drawn.height() / decoded.height())
        * QTransform().rotate(-plan.rotation)
        * QTransform::fromTranslate(plan.exact.width() / 2, plan.exact.height() / 2);

    QImage out(plan.size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawImage(0, 0, decoded);
    return out;
}

QSize reducedDecodeSize(const QSize &source, const Plan &plan)
{
    const QSizeF drawn = unturned(plan);
    for (int n = 1; n < 8; ++n) {
        // Rounded down: Qt's reader picks the factor from the size asked for, and a size
        // rounded up would make it pick n + 1 whenever a side is not a multiple of 8.
        const QSize scaled(source.width() * n / 8, source.height() * n / 8);
        if (scaled.width() >= drawn.width() && scaled.height() >= drawn.height())
            return scaled;
    }
    return source;
}

Decoded decode(QIODevice *device, const std::function<QSize(const QSize &)> &reducedSize)
{
    QImageReader reader(device);
    reader.setAutoTransform(false);
    Decoded result;
    result.sourceSize = reader.size();
    if (reducedSize && reader.format() == "jpeg" && result.sourceSize.isValid()) {
        const QSize reduced = reducedSize(result.sourceSize);
        if (reduced.isValid() && reduced != result.sourceSize)
            reader.setScaledSize(reduced);
    }
    if (!reader.read(&result.image)) {
        result.error = reader.error();
        result.errorText = reader.errorString();
    }
    if (!result.sourceSize.isValid())
        result.sourceSize = result.image.size();
    return result;
}

} // namespace PhotoProcessing
