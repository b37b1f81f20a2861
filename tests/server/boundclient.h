#pragma once

#include "serverfixture.h"

#include <QHostAddress>

/// Requests over raw sockets bound to a chosen loopback address, so that the server sees that
/// address as the caller's; a burst goes out on as many connections at once.
namespace BoundClient {

QByteArray formPost(const QString &path, const Fields &fields, quint16 port);
QList<HttpReply> burst(quint16 port, const QHostAddress &from, const QList<QByteArray> &requests);
HttpReply post(quint16 port, const QHostAddress &from, const QString &path, const Fields &fields);

} // namespace BoundClient
