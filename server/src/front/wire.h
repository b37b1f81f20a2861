#pragma once

#include <QByteArray>

class QHttpServerResponse;

/// The bytes of an answer on the wire.
namespace Wire {

struct Answer {
    QByteArray head; ///< status line and headers, with the blank line
    QByteArray body;
    bool close = false; ///< the connection ends after it
};

/// A handler's answer; `close` adds `Connection: close`.
Answer encode(const QHttpServerResponse &response, bool close);
/// The front's own refusal (413, 431, 400, 503…), with `{"erreur":reason}`; it ends the
/// connection.
Answer refusal(int status, const char *reason);
/// "HTTP/1.1 100 Continue", for a client that waits for it before its body.
QByteArray continueLine();

} // namespace Wire
