#pragma once

#include "connections.h"
#include "core/httpfront.h"
#include "metrics/hooks.h"
#include "wire.h"

#include <QString>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>

struct FrontCore;

/// One connection: reads a request within the limits, hands it over, writes the answer, and
/// waits for the next one. One operation at a time is pending on its socket, so its handlers
/// never run at once, on whatever serving thread. Timeouts are deadlines that the front's sweep
/// enforces by shutting the socket down, which ends the pending operation. Over TLS the same
/// steps run on the encrypted stream, after a handshake held to the headers' deadline.
class Session : public std::enable_shared_from_this<Session> {
public:
    using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp,
        boost::asio::io_context::executor_type>;

    using TlsStream = boost::asio::ssl::stream<Socket &>;

    /// `tls` null: clear HTTP.
    Session(Socket socket, FrontCore &core, std::string address,
        std::shared_ptr<boost::asio::ssl::context> tls = nullptr);
    ~Session();
    void start();
    /// Ends the connection: its pending operation fails. Any thread, under the list's lock.
    void close();
    /// Lets go of a connection that waits for an answer (the server stops).
    void release() { m_self.reset(); }
    bool expired(qint64 nowMs) const
    {
        const qint64 deadline = m_deadline.load(std::memory_order_relaxed);
        return deadline != 0 && nowMs > deadline;
    }
    Connections::Links &links() { return m_links; }
    /// The limit whose deadline ran out (Count: none, e.g. lingering after the last answer), once:
    /// the sweeps that see the session again before it ends get Count.
    Metrics::Cut expiredBy() { return m_waiting.exchange(Metrics::Cut::Count); }

private:
    using ErrorCode = boost::beast::error_code;
    /// Runs `f` on the stream that carries the requests: the socket, or TLS over it.
    template <class F> void withStream(F &&f)
    {
        if (m_tls)
            f(*m_tls);
        else
            f(m_socket);
    }
    void handshake();
    void waitFor(int ms, Metrics::Cut why = Metrics::Cut::Count);
    void waitForRequest();
    void readSome();
    /// Feeds the parser what has arrived; goes on reading, refuses or hands the request over.
    void parse();
    /// Checks the path's body limit once the headers are in; false when the connection goes on
    /// elsewhere (refused, or writing "100 Continue" over TLS).
    bool admitHeader();
    /// Over TLS: writes "100 Continue", then reads on.
    void sendContinue();
    void handOver();
    void send(Wire::Answer answer);
    void onSent(ErrorCode ec);
    /// The front's own answer; the connection ends after it.
    void refuse(int status, const char *reason);
    /// After the last answer: no more sending, and what the client still sends is read and
    /// dropped for a while, so that a refused upload does not reset the answer away.
    void linger();
    void drain();

    Socket m_socket;
    const int m_fd;
    const qint64 m_connectedMs;
    // The context the connection was accepted with, kept while a renewed one takes over.
    std::shared_ptr<boost::asio::ssl::context> m_tlsContext;
    std::optional<TlsStream> m_tls;
    FrontCore &m_core;
    std::string m_address;
    QString m_addressText;
    Connections::Links m_links;
    std::atomic<qint64> m_deadline = 0; ///< steady ms; 0 while a handler works
    std::atomic<Metrics::Cut> m_waiting = Metrics::Cut::Count;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    Request::Method m_method = Request::Method::Other;
    QString m_path;
    Wire::Answer m_answer;
    std::shared_ptr<Session> m_self; ///< keeps the session while its handler works
    bool m_fresh = true; ///< no request yet on this connection
    bool m_started = false; ///< the current request's first bytes are in
    bool m_headerDone = false;
    qsizetype m_headerBytes = 0; ///< of the current request, handed to the parser
    bool m_keepAlive = true;
    bool m_large = false; ///< the last request had a large body: hand its memory back
    qint64 m_lingerLeft = 0;
};

/// Steady time in milliseconds, for the sessions' deadlines.
qint64 steadyMs();
