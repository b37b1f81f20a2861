#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

/// How the upload path decodes the photo.
enum class DecodeMode {
    Reduced, // the photo taker as the profile editor uses it
    Full, // the same steps, decoding every source pixel first
};

struct Upload {
    QSize size; // of the picture that was encoded
    QByteArray base64; // what the upload request carries
};

/// EXIF read, decode, scale and turn into 300 x 300, JPEG at 80, Base64 in 76-column lines.
Upload runUpload(const QString &path, DecodeMode mode);
