#pragma once

#include "serverfixture.h"

class QNetworkReply;

/// Requests to a server process on a loopback port, as the client sends them.
namespace ProcessClient {

/// A form POST to /api/`path`, sent without waiting.
QNetworkReply *send(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token = {}, const QByteArray &key = {});
HttpReply post(QNetworkAccessManager &network, quint16 port, const QString &path,
    const Fields &fields, const QString &token = {}, const QByteArray &key = {});
/// The registration form of `pseudo` (password "secret1").
Fields signUpForm(const QString &pseudo);
/// The new member's token, empty when refused.
QString signUp(QNetworkAccessManager &network, quint16 port, const QString &pseudo);

} // namespace ProcessClient
