/*
 * Writes a 32-bit number across the top of a picture, highest bit at the left and white for 1, and
 * reads it back from the grey at each cell's centre.
 */
#include "timecode.h"

#include <QDateTime>
#include <QPainter>

namespace TimeCode {

quint32 now()
{
    return quint32(QDateTime::currentMSecsSinceEpoch());
}

static QRect cell(const QSize &size, int bit)
{
    const int height = size.height() / stripDivisor;
    // Both edges are computed from the full width, so rounding does not add up and neighbours
    // meet: at 100 wide, bit 1 covers columns 3 to 5.
    const int left = size.width() * bit / bits;
    return QRect(left, 0, size.width() * (bit + 1) / bits - left, height);
}

void draw(QImage &image, quint32 code)
{
    QPainter painter(&image);
    for (int bit = 0; bit < bits; ++bit)
        painter.fillRect(
            cell(image.size(), bit), (code >> (bits - 1 - bit)) & 1 ? Qt::white : Qt::black);
}

std::optional<quint32> read(const QImage &image)
{
    // Anything smaller would give cells without height or width.
    if (image.height() < stripDivisor || image.width() < bits)
        return std::nullopt;
    quint32 code = 0;
    for (int bit = 0; bit < bits; ++bit) {
        const int gray = qGray(image.pixel(cell(image.size(), bit).center()));
        // Mid-grey means the strip is not there (a picture without a time code).
        if (gray > 96 && gray < 160)
            return std::nullopt;
        code = (code << 1) | (gray >= 128 ? 1 : 0);
    }
    return code;
}
} // namespace TimeCode
