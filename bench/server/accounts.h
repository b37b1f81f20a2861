#pragma once

#include "drivers.h"

#include <QSslConfiguration>
#include <QString>

#include <optional>

/// The benchmark's members: registered through the server, kept in a file between runs so that
/// a run on the same database does not register them again.
namespace Accounts {

inline constexpr char Password[] = "bench1";

/// `count` members: those of `file` (when given) first, then new registrations, which are
/// added to the file. New pseudonyms start with `prefix`. Fewer when registrations fail. Over
/// HTTPS with `tls`.
/// The members of `file`, with no registration.
QList<Account> known(const QString &file);

QList<Account> ensure(quint16 port, int count, const QString &file, char prefix = 'b',
    const std::optional<QSslConfiguration> &tls = std::nullopt);

} // namespace Accounts
