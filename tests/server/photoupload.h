#pragma once

#include "serverfixture.h"

#include <QBuffer>
#include <QImage>

// A photo as members send it: an encoded picture, in the client's Base64, with its slot.

inline QByteArray picture(const char *format, const QSize &size = QSize(300, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 80);
    return bytes;
}

/// Base64 with a line feed every 76 characters, as the client sends it.
inline QString clientBase64(const QByteArray &bytes)
{
    const QByteArray base64 = bytes.toBase64();
    QString lines;
    for (qsizetype i = 0; i < base64.size(); i += 76)
        lines += QString::fromLatin1(base64.mid(i, 76)) + u'\n';
    return lines;
}

inline Fields upload(const QString &number, const QString &image)
{
    const QString padded = QStringLiteral("000") + number;
    return { { QStringLiteral("image"), image }, { QStringLiteral("chiffre1"), padded.right(2) },
        { QStringLiteral("chiffre2"), padded.right(4).left(2) },
        { QStringLiteral("indice"), number } };
}
