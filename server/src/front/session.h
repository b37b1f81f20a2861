#pragma once

#include "app/httpfront.h"
#include "connections.h"
#include "wire.h"

#include <QString>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <memory>
#include <optional>

struct FrontCore;

/// One connection: reads a request within the limits, hands it over, writes the answer, and
/// waits for the next one. Its handlers run on its strand, one at a time.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(boost::asio::ip::tcp::socket socket, FrontCore &core, std::string address);
    ~Session();
    void start();
    /// Ends the connection soon, from any thread (shed while idle, or the server stops).
    void close();
    Connections::Links &links() { return m_links; }

private:
    using ErrorCode = boost::beast::error_code;
    void waitForRequest();
    void readHeader();
    void onHeader(ErrorCode ec);
    void readBody();
    void onBody(ErrorCode ec);
    void handOver();
    void send(Wire::Answer answer);
    void onSent(ErrorCode ec);
    /// The front's own answer; the connection ends after it.
    void refuse(int status, const char *reason);
    /// After the last answer: no more sending, and what the client still sends is read and
    /// dropped for a while, so that a refused upload does not reset the answer away.
    void linger();
    void drain();

    boost::beast::tcp_stream m_stream;
    FrontCore &m_core;
    std::string m_address;
    QString m_addressText;
    Connections::Links m_links;
    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> m_parser;
    Request::Method m_method = Request::Method::Other;
    QString m_path;
    Wire::Answer m_answer;
    std::shared_ptr<Session> m_self; ///< keeps the session while its handler works
    bool m_fresh = true; ///< no request yet on this connection
    bool m_keepAlive = true;
    bool m_large = false; ///< the last request had a large body: hand its memory back
    bool m_closed = false;
    qint64 m_lingerLeft = 0;
};
