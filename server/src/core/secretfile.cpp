/*
 * Reads a one-line secret, checking the file's permission bits before its content.
 */
#include "secretfile.h"

#include <QFile>

bool ownerOnly(const QString &path)
{
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    return !(QFile::permissions(path) & others);
}

std::optional<QByteArray> secretFrom(const QString &path)
{
    QFile file(path);
    if (!ownerOnly(path) || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Trimming drops the line end, so a blank first line counts as empty.
    const QByteArray line = file.readLine().trimmed();
    return line.isEmpty() ? std::nullopt : std::optional(line);
}
