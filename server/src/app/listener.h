#pragma once

#include <QHostAddress>
#include <QString>

/// The listening TCP socket of the HTTP front.
namespace Listener {

/// The socket descriptor, or -1 with `error` set. `port` 0 takes a free one; `bound` tells it.
int open(const QHostAddress &address, quint16 port, quint16 *bound, QString *error);

} // namespace Listener
