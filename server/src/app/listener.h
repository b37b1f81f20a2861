#pragma once

#include <QHostAddress>
#include <QString>

/// A listening TCP socket with SO_REUSEPORT, so that every serving thread can accept on the
/// same port and the kernel spreads the connections among them.
namespace Listener {

/// The socket descriptor, or -1 with `error` set. `port` 0 takes a free one; `bound` tells it.
int open(const QHostAddress &address, quint16 port, quint16 *bound, QString *error);

} // namespace Listener
