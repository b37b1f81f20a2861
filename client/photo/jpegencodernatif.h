#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>

/// Turns a picture into the bytes of a baseline JPEG file through libjpeg.
class JPEGEncoder_Natif : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Three RGB components, the alpha dropped. An empty result means the picture could
    /// not be encoded.
    Q_INVOKABLE QByteArray encode(const QImage &picture, int quality = 80) const;
};
