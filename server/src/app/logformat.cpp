/*
 * Shapes the server's log lines and ties them to requests. The id that `requestId` picks is parked
 * in a thread-local by a `RequestScope`, and the JSON handler, once installed, adds it to what
 * that same thread logs while the scope lives. Without `useJson` the id is held but nothing here
 * prints it.
 */
#include "logformat.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

thread_local QByteArray t_requestId;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "error";
    case QtFatalMsg:
        return "fatal";
    }
    return "info";
}

void writeJson(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QJsonObject line {
        { u"time"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) },
        { u"level"_s, QString::fromLatin1(levelName(type)) },
        { u"category"_s, QString::fromLatin1(context.category ? context.category : "default") },
        { u"message"_s, message },
    };
    if (!t_requestId.isEmpty())
        line.insert(u"request_id"_s, QString::fromLatin1(t_requestId));
    // Compact JSON escapes newlines inside the message, so the one added here is the record's only
    // line break.
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void LogFormat::useJson()
{
    qInstallMessageHandler(writeJson);
}

QByteArray LogFormat::requestId(QByteArrayView forwarded, QByteArrayView idempotencyKey)
{
    // Checked by hand: this runs on every request, most of which carry no id.
    const auto plain = [](char c) {
        // `strchr` also finds the string's closing zero, so a zero byte has to be ruled out first.
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || (c != '\0' && std::strchr("._:+/=-", c) != nullptr);
    };
    if (!forwarded.isEmpty() && forwarded.size() <= 64
        && std::all_of(forwarded.begin(), forwarded.end(), plain))
        return forwarded.toByteArray();
    if (idempotencyKey.isEmpty())
        return {};
    // Sixteen hex digits are the digest's first 8 bytes; resends with the same key get the same
    // id.
    return QCryptographicHash::hash(idempotencyKey, QCryptographicHash::Sha256).toHex().left(16);
}

LogFormat::RequestScope::RequestScope(const QByteArray &id)
    : m_previous(std::exchange(t_requestId, id))
{
}

LogFormat::RequestScope::~RequestScope()
{
    // Putting back the earlier id, not an empty one, lets scopes nest on a thread.
    t_requestId = m_previous;
}
