#pragma once

#include <QImage>

#include <optional>

/// A 32-bit millisecond time code drawn as a row of black and white cells across the top of a
/// picture, so that it survives lossy coding and scaling and can be read back from a played
/// frame.
namespace TimeCode {
constexpr int bits = 32;
/// Height of the strip as a fraction of the picture's height.
constexpr int stripDivisor = 12;

/// Milliseconds of the wall clock, wrapped to 32 bits.
quint32 now();
void draw(QImage &image, quint32 code);
std::optional<quint32> read(const QImage &image);
/// Milliseconds from `sent` to `received`, across the 32-bit wrap.
inline qint64 elapsed(quint32 sent, quint32 received)
{
    return qint32(received - sent);
}
} // namespace TimeCode
