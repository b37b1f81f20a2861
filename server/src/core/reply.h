#pragma once

#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>

/// Result builders: every answer of the server is made here.
namespace Reply {

QHttpServerResponse json(const QJsonObject &object);
QHttpServerResponse json(const QJsonArray &array);
QHttpServerResponse xml(const QByteArray &document);
QHttpServerResponse text(const QByteArray &body);
/// `{"ok":1}`, the answer of operations whose result the client does not read.
QHttpServerResponse ok();
/// The one error builder: a failure status with `{"erreur":reason}`.
QHttpServerResponse error(QHttpServerResponse::StatusCode status, const QString &reason);

QHttpServerResponse badRequest(const QString &reason = QStringLiteral("parametres invalides"));
QHttpServerResponse notFound(const QString &reason = QStringLiteral("introuvable"));

} // namespace Reply
