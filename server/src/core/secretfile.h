#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// A secret's first line. None when the file cannot be read, is empty or is open to others than
/// its owner: a secret that another user of the machine can read is no secret.
std::optional<QByteArray> secretFrom(const QString &path);

/// Whether neither the file's group nor others may read or write it.
bool ownerOnly(const QString &path);
