#include "secretfile.h"

#include <QFile>

std::optional<QByteArray> secretFrom(const QString &path)
{
    QFile file(path);
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    if ((file.permissions() & others) || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readLine().trimmed();
    return line.isEmpty() ? std::nullopt : std::optional(line);
}
