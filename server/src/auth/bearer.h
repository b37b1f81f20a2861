#pragma once

#include <QByteArrayView>
#include <QString>

/// The token of an `Authorization: Bearer <token>` value; the scheme name in any case, as
/// HTTP auth schemes are. The empty text for another scheme or no token.
QString bearerToken(QByteArrayView authorization);
