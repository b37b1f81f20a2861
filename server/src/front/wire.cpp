#include "wire.h"

#include <QHttpServerResponse>
#include <QList>

#include <boost/beast/http/status.hpp>

namespace Wire {

namespace {

// Headers a handler may set beside the type; the server sets no others.
constexpr const char *ExtraHeaders[] = { "Cache-Control", "Retry-After", "Content-Disposition" };
// A 429 always says when to come back. The sign-in limits give their own wait; a full hash
// queue (64 hashes) drains within about that on the hash threads.
constexpr const char *BusyRetryAfter = "2";

QByteArray statusLine(int status)
{
    namespace http = boost::beast::http;
    const auto reason = http::obsolete_reason(http::int_to_status(unsigned(status)));
    return "HTTP/1.1 " + QByteArray::number(status) + ' '
        + QByteArray(reason.data(), qsizetype(reason.size())) + "\r\n";
}

QByteArray head(int status, const QByteArray &type, qsizetype length, bool close)
{
    QByteArray text = statusLine(status);
    text.reserve(160);
    if (!type.isEmpty())
        text += "Content-Type: " + type + "\r\n";
    text += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (close)
        text += "Connection: close\r\n";
    return text;
}

} // namespace

Answer encode(const QHttpServerResponse &response, bool close)
{
    Answer answer { {}, response.data(), close };
    answer.head = head(int(response.statusCode()), response.mimeType(), answer.body.size(), close);
    for (const char *name : ExtraHeaders) {
        for (const QByteArray &value : response.headers(name))
            answer.head += QByteArray(name) + ": " + value + "\r\n";
    }
    if (response.statusCode() == QHttpServerResponse::StatusCode::TooManyRequests
        && !response.hasHeader("Retry-After"))
        answer.head += "Retry-After: " + QByteArray(BusyRetryAfter) + "\r\n";
    answer.head += "\r\n";
    return answer;
}

Answer refusal(int status, const char *reason)
{
    Answer answer { {}, R"({"erreur":")" + QByteArray(reason) + "\"}", true };
    answer.head = head(status, "application/json; charset=utf-8", answer.body.size(), true);
    answer.head += "\r\n";
    return answer;
}

QByteArray continueLine()
{
    return "HTTP/1.1 100 Continue\r\n\r\n";
}

} // namespace Wire
