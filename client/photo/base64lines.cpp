/*
 * Encodes the bytes in one go, then copies the text out in 76-character slices.
 */
#include "base64lines.h"

QByteArray base64Lines(const QByteArray &bytes)
{
    constexpr qsizetype lineLength = 76;
    const QByteArray flat = bytes.toBase64();
    QByteArray lines;
    lines.reserve(flat.size() + flat.size() / lineLength);
    for (qsizetype at = 0; at < flat.size(); at += lineLength) {
        const QByteArray line = flat.mid(at, lineLength);
        lines.append(line);
        // 152 characters make two full slices, so that text ends with a line feed.
        if (line.size() == lineLength)
            lines.append('\n');
    }
    return lines;
}
