#pragma once

#include "core/config.h"

#include <QStringList>

#include <optional>

/// Reads the command line; nothing (and a message in `error`) when it is wrong.
std::optional<ServerConfig> parseOptions(const QStringList &arguments, QString *error);
