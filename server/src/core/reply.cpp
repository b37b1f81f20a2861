/*
 * Builds HTTP answers by pairing a body with its content type and status. Each builder ends in
 * `make`, the one place here that constructs the response object. JSON bodies are serialized in
 * compact form, and the failure helpers go through `error`, so that the reason sits under the same
 * key whatever the status.
 */
#include "reply.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace Reply {

namespace {

const QByteArray JsonType = "application/json; charset=utf-8";

QHttpServerResponse make(
    const QByteArray &type, const QByteArray &body, QHttpServerResponse::StatusCode status)
{
    return QHttpServerResponse(type, body, status);
}

} // namespace

QHttpServerResponse json(const QJsonObject &object)
{
    return make(JsonType, QJsonDocument(object).toJson(QJsonDocument::Compact),
        QHttpServerResponse::StatusCode::Ok);
}

QHttpServerResponse json(const QJsonArray &array)
{
    return make(JsonType, QJsonDocument(array).toJson(QJsonDocument::Compact),
        QHttpServerResponse::StatusCode::Ok);
}

QHttpServerResponse xml(const QByteArray &document)
{
    return make("application/xml; charset=utf-8", document, QHttpServerResponse::StatusCode::Ok);
}

QHttpServerResponse text(const QByteArray &body)
{
    return make("text/plain; charset=utf-8", body, QHttpServerResponse::StatusCode::Ok);
}

QHttpServerResponse ok()
{
    return json(QJsonObject { { u"ok"_s, 1 } });
}

QHttpServerResponse error(QHttpServerResponse::StatusCode status, const QString &reason)
{
    // The reason passes through QJsonDocument instead of being pasted into a string, so quotes or
    // line breaks in it still give valid JSON.
    return make(JsonType,
        QJsonDocument(QJsonObject { { u"erreur"_s, reason } }).toJson(QJsonDocument::Compact),
        status);
}

QHttpServerResponse badRequest(const QString &reason)
{
    return error(QHttpServerResponse::StatusCode::BadRequest, reason);
}

QHttpServerResponse notFound(const QString &reason)
{
    return error(QHttpServerResponse::StatusCode::NotFound, reason);
}

} // namespace Reply
