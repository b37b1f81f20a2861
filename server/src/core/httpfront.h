#pragma once

#include <QByteArray>
#include <QHttpServerResponse>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

/// One request as the front hands it over: read whole, within the limits, off the socket.
class Request {
public:
    enum class Method { Get, Post, Other };
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    Request(Method method, QString path, Headers headers, QByteArray body, QString address)
        : m_method(method)
        , m_path(std::move(path))
        , m_headers(std::move(headers))
        , m_body(std::move(body))
        , m_address(std::move(address))
    {
    }
    Method method() const { return m_method; }
    /// The decoded path, without the query.
    const QString &path() const { return m_path; }
    const Headers &headers() const { return m_headers; }
    const QByteArray &body() const { return m_body; }
    const QString &remoteAddress() const { return m_address; }

private:
    Method m_method;
    QString m_path;
    Headers m_headers;
    QByteArray m_body;
    QString m_address;
};

/// Sends one answer, now or later, from any thread; a connection closed meanwhile gets nothing.
/// Copies share the answer: only the first call sends.
class Respond {
public:
    using Sink = std::function<void(QHttpServerResponse &&)>;
    explicit Respond(Sink sink)
        : m_state(std::make_shared<State>(std::move(sink)))
    {
    }
    using Hook = std::function<void(const QHttpServerResponse &)>;
    /// A copy that shows the answer to `hook` (after any hook of this one) before sending it,
    /// even when the connection is gone.
    Respond observed(Hook hook) const
    {
        Respond copy = *this;
        copy.m_hook = [before = m_hook, hook = std::move(hook)](const QHttpServerResponse &r) {
            if (before)
                before(r);
            hook(r);
        };
        return copy;
    }
    void operator()(QHttpServerResponse &&response) const
    {
        if (m_state->sent.exchange(true))
            return;
        if (m_hook)
            m_hook(response);
        m_state->sink(std::move(response));
    }

    /// The last part of a slow operation: the writes `work` does and the answer it makes.
    using Work = std::function<QHttpServerResponse()>;
    using Finisher = std::function<void(const Work &)>;
    /// A copy whose finish() hands the work to `finisher`, which answers (so that the work's
    /// writes can commit with what is kept of its answer).
    Respond finishedBy(Finisher finisher) const
    {
        Respond copy = *this;
        copy.m_finisher = std::move(finisher);
        return copy;
    }
    void finish(const Work &work) const
    {
        if (m_finisher)
            return m_finisher(work);
        (*this)(work());
    }

private:
    struct State {
        explicit State(Sink s)
            : sink(std::move(s))
        {
        }
        std::atomic<bool> sent = false;
        Sink sink;
    };
    std::shared_ptr<State> m_state;
    Hook m_hook;
    Finisher m_finisher;
};

/// What the front enforces before a handler sees anything.
struct FrontLimits {
    qsizetype headerBytes = 16 * 1024; ///< request line and headers, in all
    int headerTimeoutMs = 10'000; ///< from a request's first byte (or the connection) to its end
    int idleTimeoutMs = 60'000; ///< a kept-alive connection waiting for its next request
    int bodyTimeoutMs = 60'000;
    int writeTimeoutMs = 30'000;
    int maxConnections = 0; ///< 0: what the descriptor limit leaves
    int maxPerAddress = 256; ///< 0: no cap
};

/// The HTTP front: each serving thread runs an event loop of its own, on epoll, for the
/// connections given to it as they come in, in turn. A handler runs on its connection's thread;
/// work that may wait long (writes, sign-ins, uploads) goes to the pools, so that a slow answer
/// holds up no connection but its own, and a request costs no hand-over between threads.
class HttpFront {
public:
    using Handler = std::function<void(Request &&, const Respond &)>;
    /// The largest body a request for `path` may carry; bigger ones get 413 before reading.
    using BodyLimit = std::function<qsizetype(Request::Method, const QString &path)>;
    /// Runs first on every serving thread (opening its storage); false stops the start.
    using ThreadStart = std::function<bool(int index, QString *error)>;
    using ThreadEnd = std::function<void(int index)>;

    HttpFront(FrontLimits limits, Handler handler, BodyLimit bodyLimit);
    ~HttpFront();

    /// Serves the listening socket `fd` on `threads` threads; false with `error` set.
    bool start(
        int fd, int threads, const ThreadStart &onStart, const ThreadEnd &onEnd, QString *error);
    /// Serves HTTPS from start(), with this certificate chain and key (PEM files); false with
    /// `error` set.
    bool useTls(const QString &certFile, const QString &keyFile, QString *error);
    /// Reads the certificate and key again, for the connections to come; false with `error` set,
    /// and the ones in use kept.
    bool reloadTls(QString *error);
    /// Closes every connection and joins the threads.
    void stop();
    /// Closes the listening socket, so that new connections are refused; from now on every
    /// answer ends its connection, and connections that wait for a request are closed.
    void stopAccepting();
    /// Requests from their first byte to the end of their answer (an upload being sent counts).
    int inHand() const;
    /// Connections with a request in hand or that may still bring one, and one more until the
    /// listening socket is closed: the front is drained when none is left.
    int unsettled() const;
    /// Connections open now.
    int connections() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
