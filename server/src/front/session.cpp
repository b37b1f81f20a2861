#include "session.h"

#include "frontcore.h"

#include <QUrl>

#include <array>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/core/string.hpp>
#include <chrono>
#include <limits>
#include <malloc.h>
#include <sys/socket.h>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t ReadChunk = 16 * 1024;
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
    if (raw.find('%') == beast::string_view::npos) // the usual case: nothing to decode
        return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    return QUrl::fromPercentEncoding(QByteArray(raw.data(), qsizetype(raw.size())));
}

QByteArray bytes(beast::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Session::Session(
    Socket socket, FrontCore &core, std::string address, std::shared_ptr<asio::ssl::context> tls)
    : m_socket(std::move(socket))
    , m_fd(m_socket.native_handle())
    , m_connectedMs(steadyMs())
    , m_tlsContext(std::move(tls))
    , m_core(core)
    , m_address(std::move(address))
    , m_addressText(QString::fromStdString(m_address))
    , m_buffer(64 * 1024)
{
    ErrorCode ignored;
    m_socket.non_blocking(true, ignored);
    if (m_tlsContext)
        m_tls.emplace(m_socket, *m_tlsContext);
    m_core.connections.added(*this, m_links);
}

Session::~Session()
{
    settle();
    m_core.connections.gone(m_links);
    m_core.connections.release(m_address);
}

void Session::start()
{
    if (m_tls)
        return handshake();
    waitForRequest();
}

void Session::handshake()
{
    // A handshake that stalls is a silent connection: cut at the headers' deadline, and the
    // first to go when room is short.
    Connections::idle(m_links, steadyMs());
    m_waiting.store(Metrics::Cut::HeaderTimeout, std::memory_order_relaxed);
    m_deadline.store(m_connectedMs + m_core.limits.headerTimeoutMs, std::memory_order_relaxed);
    m_tls->async_handshake(
        asio::ssl::stream_base::server, [self = shared_from_this()](ErrorCode ec) {
            if (!ec) // otherwise clear text, an old version, no common cipher, or cut: it ends
                self->waitForRequest();
        });
}

void Session::close()
{
    // The descriptor stays open until the destructor, which first leaves the list: no other
    // connection can have taken its number.
    ::shutdown(m_fd, SHUT_RDWR);
}

void Session::waitFor(int ms, Metrics::Cut why)
{
    m_waiting.store(why, std::memory_order_relaxed);
    m_deadline.store(steadyMs() + ms, std::memory_order_relaxed);
}

void Session::waitForRequest()
{
    m_parser.emplace();
    m_parser->header_limit(std::uint32_t(m_core.limits.headerBytes));
    // Stop after the headers: the route's body limit is set once the path is known.
    m_parser->eager(false);
    m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    m_started = m_headerDone = false;
    m_headerBytes = 0;
    if (m_buffer.size() > 0)
        return parse(); // the next request came with the last one
    const qint64 now = steadyMs();
    Connections::idle(m_links, now);
    // A new connection's first request is due within the headers' time of its connect, the
    // handshake included.
    const FrontLimits &limits = m_core.limits;
    m_waiting.store(m_fresh ? Metrics::Cut::HeaderTimeout : Metrics::Cut::IdleTimeout,
        std::memory_order_relaxed);
    m_deadline.store(m_fresh ? m_connectedMs + limits.headerTimeoutMs : now + limits.idleTimeoutMs,
        std::memory_order_relaxed);
    readSome();
}

void Session::readSome()
{
    // Headers are bounded and bodies consumed as they come: the buffer always has room.
    const std::size_t room = std::min(ReadChunk, m_buffer.max_size() - m_buffer.size());
    if (room == 0)
        return refuse(400, "requete invalide");
    // The completion runs on the thread that saw the socket ready, with no hand-over.
    withStream([this, room](auto &stream) {
        stream.async_read_some(
            m_buffer.prepare(room), [self = shared_from_this()](ErrorCode ec, std::size_t n) {
                self->m_buffer.commit(n);
                if (ec)
                    return; // closed by the client, timed out or shed: the session ends
                self->parse();
            });
    });
}

void Session::parse()
{
    if (!m_started) {
        // Shut down by a closer that found the connection idle: the request goes unread.
        if (!Connections::busy(m_links))
            return;
        // The headers' time counts from the request's first byte.
        m_started = true;
        m_inHand = true;
        m_core.inHand.fetch_add(1);
        waitFor(m_core.limits.headerTimeoutMs, Metrics::Cut::HeaderTimeout);
    }
    for (;;) {
        ErrorCode ec;
        const bool inHeader = !m_parser->is_header_done();
        const std::size_t used = m_parser->put(m_buffer.data(), ec);
        m_buffer.consume(used);
        // Counted here: the parser checks only what one call sees of the headers.
        if (inHeader)
            m_headerBytes += qsizetype(used);
        const qsizetype pending = m_parser->is_header_done() ? 0 : qsizetype(m_buffer.size());
        if (ec == http::error::header_limit || m_headerBytes + pending > m_core.limits.headerBytes)
            return refuse(431, "en-tetes trop grands");
        if (ec == http::error::need_more)
            return readSome();
        if (ec == http::error::body_limit)
            return refuse(413, "requete trop grande");
        if (ec)
            return refuse(400, "requete invalide");
        if (!m_headerDone && m_parser->is_header_done() && !admitHeader())
            return;
        if (m_parser->is_done())
            return handOver();
        if (m_buffer.size() == 0)
            return readSome();
    }
}

bool Session::admitHeader()
{
    m_headerDone = true;
    m_fresh = false;
    m_links.served.store(true);
    auto &req = m_parser->get();
    m_method = methodOf(req.method());
    m_path = pathOf(req.target());
    const qsizetype limit = m_core.bodyLimit(m_method, m_path);
    if (const auto length = m_parser->content_length(); length && *length > std::uint64_t(limit)) {
        refuse(413, "requete trop grande");
        return false;
    }
    m_parser->body_limit(std::uint64_t(limit));
    m_parser->eager(true);
    waitFor(m_core.limits.bodyTimeoutMs, Metrics::Cut::BodyTimeout);
    if (beast::iequals(req[http::field::expect], "100-continue") && m_buffer.size() == 0) {
        if (m_tls) {
            sendContinue();
            return false;
        }
        ErrorCode ignored; // a client that does not read it sends its body after a while anyway
        m_socket.write_some(asio::buffer(ContinueLine, sizeof ContinueLine - 1), ignored);
    }
    return true;
}

void Session::sendContinue()
{
    // A record cannot be written in part and finished later: the write waits its turn.
    asio::async_write(*m_tls, asio::buffer(ContinueLine, sizeof ContinueLine - 1),
        [self = shared_from_this()](ErrorCode ec, std::size_t) {
            if (ec)
                return;
            if (self->m_parser->is_done())
                return self->handOver();
            self->readSome();
        });
}

void Session::handOver()
{
    m_deadline.store(0, std::memory_order_relaxed);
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
    Metrics::front.handed.add();
    Respond respond([weak = weak_from_this(), close = !m_keepAlive](QHttpServerResponse &&r) {
        Metrics::front.answered.add();
        const auto self = weak.lock();
        if (!self)
            return;
        // Encoded here, on the thread that answers; on a serving thread, written at once. A
        // draining front tells the client to go elsewhere for its next request.
        const bool last = close || self->m_core.draining.load();
        asio::dispatch(self->m_socket.get_executor(),
            [self, answer = Wire::encode(r, last)]() mutable { self->send(std::move(answer)); });
    });
    m_core.handler(std::move(request), respond);
}

void Session::send(Wire::Answer answer)
{
    m_self.reset();
    m_answer = std::move(answer);
    using Buffers = std::array<asio::const_buffer, 2>;
    beast::buffers_suffix<Buffers> rest(
        Buffers { asio::buffer(m_answer.head.constData(), std::size_t(m_answer.head.size())),
            asio::buffer(m_answer.body.constData(), std::size_t(m_answer.body.size())) });
    // Most answers fit the socket's buffer: written now, with no completion to schedule. Not
    // over TLS, where a record cut short by a full buffer could not be finished later.
    if (!m_tls) {
        ErrorCode ec;
        rest.consume(m_socket.write_some(rest, ec));
        if (ec && ec != asio::error::would_block && ec != asio::error::try_again)
            return;
        if (beast::buffer_bytes(rest) == 0)
            return onSent({});
    }
    waitFor(m_core.limits.writeTimeoutMs, Metrics::Cut::WriteTimeout);
    withStream([this, &rest](auto &stream) {
        asio::async_write(stream, rest,
            [self = shared_from_this()](ErrorCode ec, std::size_t) { self->onSent(ec); });
    });
}

void Session::onSent(ErrorCode ec)
{
    if (ec)
        return;
    settle();
    if (std::exchange(m_large, false))
        malloc_trim(0);
    if (m_answer.close)
        return linger();
    m_answer = {};
    waitForRequest();
}

void Session::settle()
{
    if (std::exchange(m_inHand, false))
        m_core.inHand.fetch_sub(1);
}

void Session::refuse(int status, const char *reason)
{
    if (status == 413 || status == 431)
        Metrics::front.cut(status == 413 ? Metrics::Cut::BodySize : Metrics::Cut::HeaderSize);
    m_keepAlive = false;
    m_fresh = false;
    m_parser.reset();
    m_buffer.consume(m_buffer.size());
    send(Wire::refusal(status, reason));
}

void Session::linger()
{
    m_links.ending.store(true);
    ErrorCode ignored;
    m_socket.shutdown(tcp::socket::shutdown_send, ignored);
    m_lingerLeft = LingerBytes;
    waitFor(LingerMs);
    drain();
}

void Session::drain()
{
    m_buffer.consume(m_buffer.size());
    m_socket.async_read_some(
        m_buffer.prepare(ReadChunk), [self = shared_from_this()](ErrorCode ec, std::size_t n) {
            self->m_lingerLeft -= qint64(n);
            if (!ec && self->m_lingerLeft > 0)
                self->drain();
        });
}
