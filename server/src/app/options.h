#pragma once

#include "core/config.h"

#include <QHostAddress>
#include <QStringList>

#include <optional>

/// "address:port" (an IPv6 address in brackets); nothing when it is not that.
std::optional<std::pair<QHostAddress, quint16>> splitHostPort(const QString &text);

/// Reads the command line; nothing (and a message in `error`) when it is wrong, or the usage in
/// `error` when help was asked (then *helpAsked is set).
std::optional<ServerConfig> parseOptions(
    const QStringList &arguments, QString *error, bool *helpAsked = nullptr);
