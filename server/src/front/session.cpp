#include "session.h"

#include "frontcore.h"

#include <QUrl>

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>
#include <limits>
#include <malloc.h>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using std::chrono::milliseconds;
using tcp = asio::ip::tcp;

namespace {

// Past this, a request's memory is handed back to the system once it is answered.
constexpr qsizetype LargeBody = 256 * 1024;
constexpr int LingerMs = 2000;
constexpr qint64 LingerBytes = 8 * 1024 * 1024;
constexpr char ContinueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";

Request::Method methodOf(http::verb verb)
{
    switch (verb) {
    case http::verb::get:
        return Request::Method::Get;
    case http::verb::post:
        return Request::Method::Post;
    default:
        return Request::Method::Other;
    }
}

QString pathOf(beast::string_view target)
{
    const auto raw = target.substr(0, target.find('?'));
    return QUrl::fromPercentEncoding(QByteArray(raw.data(), qsizetype(raw.size())));
}

QByteArray bytes(beast::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A malformed request, as opposed to a connection that ended or timed out.
bool malformed(const beast::error_code &ec)
{
    return ec.category() == http::make_error_code(http::error::bad_target).category()
        && ec != http::error::end_of_stream;
}

} // namespace

Session::Session(tcp::socket socket, FrontCore &core, std::string address)
    : m_stream(std::move(socket))
    , m_core(core)
    , m_address(std::move(address))
    , m_addressText(QString::fromStdString(m_address))
    , m_buffer(64 * 1024)
{
    m_core.connections.added(*this, m_links);
}

Session::~Session()
{
    m_core.connections.gone(m_links);
    m_core.connections.release(m_address);
}

void Session::start()
{
    asio::dispatch(
        m_stream.get_executor(), [self = shared_from_this()] { self->waitForRequest(); });
}

void Session::close()
{
    asio::post(m_stream.get_executor(), [self = shared_from_this()] {
        self->m_closed = true;
        self->m_self.reset();
        ErrorCode ignored;
        self->m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        self->m_stream.close();
    });
}

void Session::waitForRequest()
{
    if (m_closed)
        return;
    if (m_buffer.size() > 0)
        return readHeader(); // the next request came with the last one
    m_core.connections.idle(*this, m_links);
    const FrontLimits &limits = m_core.limits;
    m_stream.expires_after(milliseconds(m_fresh ? limits.headerTimeoutMs : limits.idleTimeoutMs));
    m_stream.async_read_some(
        m_buffer.prepare(1024), [self = shared_from_this()](ErrorCode ec, std::size_t n) {
            self->m_buffer.commit(n);
            self->m_core.connections.busy(self->m_links);
            if (!ec && !self->m_closed)
                self->readHeader();
        });
}

void Session::readHeader()
{
    m_parser.emplace();
    m_parser->header_limit(std::uint32_t(m_core.limits.headerBytes));
    // The route's own limit is set once the path is known.
    m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    m_stream.expires_after(milliseconds(m_core.limits.headerTimeoutMs));
    http::async_read_header(m_stream, m_buffer, *m_parser,
        [self = shared_from_this()](ErrorCode ec, std::size_t) { self->onHeader(ec); });
}

void Session::onHeader(ErrorCode ec)
{
    if (ec == http::error::header_limit)
        return refuse(431, "en-tetes trop grands");
    if (ec)
        return malformed(ec) ? refuse(400, "requete invalide") : void();
    m_fresh = false;
    auto &req = m_parser->get();
    m_method = methodOf(req.method());
    m_path = pathOf(req.target());
    const qsizetype limit = m_core.bodyLimit(m_method, m_path);
    if (const auto length = m_parser->content_length(); length && *length > std::uint64_t(limit))
        return refuse(413, "requete trop grande");
    m_parser->body_limit(std::uint64_t(limit));
    if (m_parser->is_done())
        return handOver();
    if (beast::iequals(req[http::field::expect], "100-continue")) {
        m_stream.expires_after(milliseconds(m_core.limits.writeTimeoutMs));
        asio::async_write(m_stream, asio::buffer(ContinueLine, sizeof ContinueLine - 1),
            [self = shared_from_this()](ErrorCode ec, std::size_t) {
                if (!ec)
                    self->readBody();
            });
        return;
    }
    readBody();
}

void Session::readBody()
{
    m_stream.expires_after(milliseconds(m_core.limits.bodyTimeoutMs));
    http::async_read(m_stream, m_buffer, *m_parser,
        [self = shared_from_this()](ErrorCode ec, std::size_t) { self->onBody(ec); });
}

void Session::onBody(ErrorCode ec)
{
    if (ec == http::error::body_limit)
        return refuse(413, "requete trop grande");
    if (ec)
        return malformed(ec) ? refuse(400, "requete invalide") : void();
    handOver();
}

void Session::handOver()
{
    m_stream.expires_never();
    auto &req = m_parser->get();
    m_keepAlive = req.keep_alive() && !m_core.stopping;
    Request::Headers headers;
    headers.reserve(8);
    for (const auto &field : req)
        headers.append({ bytes(field.name_string()), bytes(field.value()) });
    const std::string &raw = req.body();
    QByteArray body(raw.data(), qsizetype(raw.size()));
    m_large = body.size() > LargeBody;
    Request request(
        m_method, std::move(m_path), std::move(headers), std::move(body), m_addressText);
    m_parser.reset();
    m_self = shared_from_this();
    Respond respond([weak = weak_from_this(), close = !m_keepAlive](QHttpServerResponse &&r) {
        const auto self = weak.lock();
        if (!self)
            return;
        // Encoded here, on the thread that answers; written on the session's strand.
        asio::dispatch(self->m_stream.get_executor(),
            [self, answer = Wire::encode(r, close)]() mutable { self->send(std::move(answer)); });
    });
    m_core.handler(std::move(request), respond);
}

void Session::send(Wire::Answer answer)
{
    m_self.reset();
    if (m_closed)
        return;
    m_answer = std::move(answer);
    m_stream.expires_after(milliseconds(m_core.limits.writeTimeoutMs));
    const std::array<asio::const_buffer, 2> buffers { asio::buffer(m_answer.head.constData(),
                                                          std::size_t(m_answer.head.size())),
        asio::buffer(m_answer.body.constData(), std::size_t(m_answer.body.size())) };
    asio::async_write(m_stream, buffers,
        [self = shared_from_this()](ErrorCode ec, std::size_t) { self->onSent(ec); });
}

void Session::onSent(ErrorCode ec)
{
    if (ec)
        return;
    if (std::exchange(m_large, false))
        malloc_trim(0);
    if (m_answer.close)
        return linger();
    m_answer = {};
    waitForRequest();
}

void Session::refuse(int status, const char *reason)
{
    m_keepAlive = false;
    m_fresh = false;
    m_parser.reset();
    send(Wire::refusal(status, reason));
}

void Session::linger()
{
    ErrorCode ignored;
    m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    m_lingerLeft = LingerBytes;
    m_stream.expires_after(milliseconds(LingerMs));
    drain();
}

void Session::drain()
{
    m_buffer.consume(m_buffer.size());
    m_stream.async_read_some(
        m_buffer.prepare(16 * 1024), [self = shared_from_this()](ErrorCode ec, std::size_t n) {
            self->m_lingerLeft -= qint64(n);
            if (!ec && self->m_lingerLeft > 0)
                self->drain();
        });
}
