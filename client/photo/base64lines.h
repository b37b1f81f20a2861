#pragma once

#include <QByteArray>

/// Standard Base64 with "=" fill, a line feed after every 76 characters of output; a shorter
/// last line ends without one.
QByteArray base64Lines(const QByteArray &bytes);
