#include "wire.h"

#include <QHttpServerResponse>
#include <QList>

#include <array>
#include <boost/beast/http/status.hpp>
#include <charconv>

using namespace Qt::StringLiterals;

namespace Wire {

namespace {

// Headers a handler may set beside the type; the server sets no others.
const std::array<QByteArray, 3> &extraHeaders()
{
    static const std::array<QByteArray, 3> names { "Cache-Control"_ba, "Retry-After"_ba,
        "Content-Disposition"_ba };
    return names;
}
// A 429 always says when to come back. The sign-in limits give their own wait; a full hash
// queue (64 hashes) drains within about that on the hash threads.
constexpr const char *BusyRetryAfter = "2";

void appendNumber(QByteArray &text, qint64 value)
{
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
    text.append(digits.data(), qsizetype(end - digits.begin()));
}

// Built in place in one buffer: a head is made for every answer.
QByteArray head(int status, const QByteArray &type, qsizetype length, bool close)
{
    namespace http = boost::beast::http;
    const auto reason = http::obsolete_reason(http::int_to_status(unsigned(status)));
    QByteArray text;
    text.reserve(192);
    text.append("HTTP/1.1 ");
    appendNumber(text, status);
    text.append(' ').append(reason.data(), qsizetype(reason.size())).append("\r\n");
    if (!type.isEmpty())
        text.append("Content-Type: ").append(type).append("\r\n");
    text.append("Content-Length: ");
    appendNumber(text, length);
    text.append("\r\n");
    if (close)
        text.append("Connection: close\r\n");
    return text;
}

} // namespace

Answer encode(const QHttpServerResponse &response, bool close)
{
    Answer answer { {}, response.data(), close };
    answer.head = head(int(response.statusCode()), response.mimeType(), answer.body.size(), close);
    for (const QByteArray &name : extraHeaders()) {
        for (const QByteArray &value : response.headers(name))
            answer.head.append(name).append(": ").append(value).append("\r\n");
    }
    if (response.statusCode() == QHttpServerResponse::StatusCode::TooManyRequests
        && !response.hasHeader(extraHeaders()[1]))
        answer.head += "Retry-After: " + QByteArray(BusyRetryAfter) + "\r\n";
    answer.head += "\r\n";
    return answer;
}

Answer refusal(int status, const char *reason)
{
    // `reason` goes between the JSON quotes as it is, so it must be text that needs no escaping.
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
