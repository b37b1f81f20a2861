#pragma once

#include <QByteArray>

/// A TLS connection whose clear side is a local socket (a socket pair's end), for a library
/// that speaks only plain sockets or whose own TLS falls short: librtmp checks no certificate,
/// and takes the records TLS 1.3 sends after the handshake for a failed read.
namespace tlspipe {

/// Connects to `host`:`port` and completes the handshake within `timeoutS`, the certificate
/// checked for `host` against the authorities of `caFile` (PEM; empty: the system's). Returns
/// the clear end, which the caller owns and closes, or -1. A thread of its own carries the
/// bytes until either side closes.
int open(const QByteArray &host, int port, const QByteArray &caFile, int timeoutS);

/// How long a connection may go without any sign of its peer: through a cut, or once the
/// phone's address has changed, the kernel would keep an idle connection "up" for hours and
/// one with unacknowledged bytes for many minutes.
constexpr int silentLinkMs = 3000;

/// Makes the TCP socket `fd` fail (ETIMEDOUT) once its peer has been silent for silentLinkMs:
/// keepalive probes every second while nothing else goes out, and a user timeout on what was
/// sent but not acknowledged.
void failWhenSilent(int fd);

} // namespace tlspipe
