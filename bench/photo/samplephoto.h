#pragma once

#include <QString>

/// Writes a photo-like JPEG (smooth shading and fine grain) of the given size with the given
/// EXIF orientation, at the quality a phone uses.
bool writeSamplePhoto(const QString &path, int width, int height, int orientation);
