#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <optional>

namespace ExifReader {

/// The EXIF tags of a picture's first bytes, merged over its directories by name (a later
/// directory wins), "Orientation" turned into a rotation in degrees (0, 180, -90 or 90).
/// No bytes give no record; bytes the reader cannot use give an empty one.
std::optional<QVariantMap> parse(const QByteArray &bytes);

/// The rotation in degrees kept for an EXIF orientation code.
int rotationForOrientation(int orientation);

/// The rotation a parse result asks for; 0 when it holds none.
int rotationOf(const std::optional<QVariantMap> &exif);

} // namespace ExifReader
