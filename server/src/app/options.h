#pragma once

#include "config.h"

#include <QStringList>

#include <optional>

/// Reads the command line; nothing (and a message in `error`) when it is wrong.
std::optional<ServerConfig> parseOptions(const QStringList &arguments, QString *error);

/// A secret's first line. None when the file cannot be read, is empty or is open to others than
/// its owner: a secret that another user of the machine can read is no secret.
std::optional<QByteArray> secretFrom(const QString &path);
