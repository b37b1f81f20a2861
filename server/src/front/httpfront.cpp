/*
 * Accepts TCP connections on a listening descriptor and spreads them over event loops, one serving
 * thread to each. The first loop also carries the acceptor, the retry timer and the sweep, so
 * their state needs no lock. An accepted socket is counted against the connection limits, wrapped
 * in a session and started on its own loop. From then on the session keeps itself going, and the
 * sweep cuts it when a deadline passes. TLS has to be set up before the front starts, because the
 * sessions' creation reads that pointer without a lock.
 */
#include "core/httpfront.h"

#include "frontcore.h"
#include "metrics/hooks.h"
#include "session.h"

#include <QLoggingCategory>
#include <QSemaphore>
#include <QThread>

#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <optional>
#include <sys/resource.h>

Q_LOGGING_CATEGORY(lcFront, "velunor.front", QtInfoMsg)

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// Descriptors kept for the storage, photo files and the rest when no limit is given.
constexpr int DefaultReserve = 256;

// An explicit limit wins; otherwise the process's soft descriptor limit decides. With 1024
// descriptors, 1024 > 512 leaves 768 for connections. With 400, taking off the whole reserve would
// leave too few, so half is used: 200. The cap keeps an unlimited setting within an int.
int connectionLimit(const FrontLimits &limits)
{
    if (limits.maxConnections > 0)
        return limits.maxConnections;
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    const rlim_t usable = files.rlim_cur > rlim_t(DefaultReserve) * 2
        ? files.rlim_cur - DefaultReserve
        : files.rlim_cur / 2;
    return int(std::min<rlim_t>(usable, 1'000'000));
}

} // namespace

using Executor = asio::io_context::executor_type;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock,
    asio::wait_traits<std::chrono::steady_clock>, Executor>;

// How often deadlines are looked at: a fraction of the shortest timeout.
std::chrono::milliseconds sweepPeriod(const FrontLimits &limits)
{
    // With timeouts of 400 and 60000 ms the sweep runs every 100 ms; from 1000 ms up it stays at
    // 250, so a cut comes about a quarter of a second late at most on an idle loop.
    return std::chrono::milliseconds(
        std::clamp(std::min(limits.headerTimeoutMs, limits.idleTimeoutMs) / 4, 20, 250));
}

class HttpFront::Impl {
public:
    Impl(FrontLimits limits, Handler handler, BodyLimit bodyLimit)
        : core(limits, std::move(handler), std::move(bodyLimit), connectionLimit(limits))
    {
    }
    /// The loops, and the acceptor and timers on the first one.
    void makeLoops(int count);
    void accept();
    void admit(Session::Socket socket);
    void expire();

    // Declared first so that it is destroyed last: the acceptor, timers and work guards below all
    // refer to its loops.
    FrontCore core;
    std::optional<asio::basic_socket_acceptor<tcp, Executor>> acceptor;
    std::optional<Timer> retry;
    std::optional<Timer> sweep;
    // Keep each loop's run() from returning while it has no connection yet; stop() drops them.
    std::vector<asio::executor_work_guard<Executor>> work;
    std::vector<QThread *> threads;
    size_t next = 0; ///< the loop that gets the next connection
    qint64 lastWarning = -1000; // of a failed accept
};

void HttpFront::Impl::makeLoops(int count)
{
    for (int i = 0; i < count; ++i) {
        // One thread runs each loop: the hint spares the loop the locking of shared use.
        core.loops.push_back(std::make_unique<asio::io_context>(1));
        work.push_back(asio::make_work_guard(*core.loops.back()));
    }
    const Executor first = core.loops.front()->get_executor();
    acceptor.emplace(first);
    retry.emplace(first);
    sweep.emplace(first);
}

void HttpFront::Impl::accept()
{
    // Connections go to the loops in turn; only their first step crosses threads.
    asio::io_context &loop = *core.loops[next++ % core.loops.size()];
    // The new socket is bound to the chosen loop, but this handler runs on the acceptor's, the
    // first one. That is why `next` and `lastWarning` are plain members.
    acceptor->async_accept(loop, [this](ErrorCode ec, Session::Socket socket) {
        if (ec == asio::error::operation_aborted || core.stopping)
            return;
        if (!ec) {
            admit(std::move(socket));
            return accept();
        }
        // Out of descriptors: make room and try again shortly, without spinning on the backlog.
        const bool shed = core.connections.shedOne();
        if (const qint64 now = steadyMs(); now - lastWarning >= 1000) {
            lastWarning = now; // once a second at most, however long it lasts
            qCWarning(lcFront) << "accept failed:" << ec.message().c_str();
        }
        // After shedding, 5 ms gives the shut-down session time to end and free its descriptor;
        // with nothing to shed, the wait is 100 ms.
        retry->expires_after(std::chrono::milliseconds(shed ? 5 : 100));
        retry->async_wait([this](ErrorCode waited) {
            if (!waited)
                accept();
        });
    });
}

void HttpFront::Impl::expire()
{
    core.connections.expire(steadyMs());
    // Each loop gets a timestamped task; the time until it runs is how long that loop's queue was
    // held up.
    for (const auto &loop : core.loops) // how long work waits for each serving thread
        asio::post(*loop, [posted = std::chrono::steady_clock::now()] {
            Metrics::front.servingWait.observeNs(
                (std::chrono::steady_clock::now() - posted).count());
        });
    sweep->expires_after(sweepPeriod(core.limits));
    sweep->async_wait([this](ErrorCode ec) {
        if (!ec)
            expire();
    });
}

void HttpFront::Impl::admit(Session::Socket socket)
{
    ErrorCode ec;
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    // The client has already gone. Returning here, before admission, leaves no count to undo.
    if (ec)
        return;
    std::string address = peer.address().to_string();
    // Admission takes a place for this address, which the session's destructor gives back. The
    // refused cases just return, and the socket closes as it goes out of scope.
    switch (core.connections.admit(address)) {
    case Connections::Admission::Admitted:
        Metrics::front.accepted.add();
        break;
    case Connections::Admission::Full:
        Metrics::front.cut(Metrics::Cut::MaxConnections);
        qCDebug(lcFront) << "connection refused: no room";
        return;
    case Connections::Admission::AddressFull:
        Metrics::front.cut(Metrics::Cut::MaxPerAddress);
        qCDebug(lcFront) << "connection refused: too many from one address";
        return;
    }
    socket.set_option(tcp::no_delay(true), ec);
    // Fetched before the socket is moved into the session.
    const Executor loop = socket.get_executor();
    auto session = std::make_shared<Session>(
        std::move(socket), core, std::move(address), core.tls ? core.tls->current() : nullptr);
    // The session is built on the accepting thread but started on its own loop, where its socket
    // operations then complete.
    asio::post(loop, [session = std::move(session)] { session->start(); });
}

HttpFront::HttpFront(FrontLimits limits, Handler handler, BodyLimit bodyLimit)
    : m_impl(std::make_unique<Impl>(limits, std::move(handler), std::move(bodyLimit)))
{
}

HttpFront::~HttpFront()
{
    stop();
}

bool HttpFront::start(
    int fd, int threads, const ThreadStart &onStart, const ThreadEnd &onEnd, QString *error)
{
    ErrorCode ec;
    m_impl->makeLoops(std::max(1, threads));
    sockaddr_storage bound {};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    // The acceptor must be told the protocol of a socket it did not open, hence the lookup of the
    // bound address. Once assigned, it owns the descriptor.
    m_impl->acceptor->assign(bound.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), fd, ec);
    if (ec) {
        *error = QString::fromStdString(ec.message());
        return false;
    }
    QSemaphore started;
    std::atomic<bool> failed = false;
    for (int i = 0; i < threads; ++i) {
        // `started`, `failed` and `error` belong to the caller's frame: a thread may use them only
        // before its release(), which lets start() return. Only the first failure writes `error`.
        QThread *thread = QThread::create([this, i, onStart, onEnd, &started, &failed, error] {
            QString reason;
            const bool ok = onStart(i, &reason);
            if (!ok && !failed.exchange(true))
                *error = reason;
            started.release();
            if (ok)
                m_impl->core.loops[size_t(i)]->run();
            onEnd(i);
        });
        thread->setObjectName(QStringLiteral("serving-%1").arg(i));
        m_impl->threads.push_back(thread);
        thread->start();
    }
    started.acquire(threads);
    if (failed)
        return false;
    // Posted only once every thread has started well, so no connection is accepted for a front
    // that failed to start.
    asio::post(*m_impl->core.loops.front(), [this] {
        m_impl->accept();
        m_impl->expire();
    });
    qCDebug(lcFront) << "room for" << m_impl->core.connections.max() << "connections";
    return true;
}

void HttpFront::stop()
{
    Impl &d = *m_impl;
    // Nothing to do if start() never made the loops, or if an earlier call has already stopped
    // them; the destructor can therefore follow an explicit stop.
    if (d.core.loops.empty() || d.core.stopping.exchange(true))
        return;
    // The acceptor and timers are not made for use from several threads, so they are closed on the
    // loop that uses them.
    asio::post(*d.core.loops.front(), [&d] {
        ErrorCode ignored;
        d.acceptor->close(ignored);
        d.retry->cancel();
        d.sweep->cancel();
    });
    d.core.connections.closeAll();
    d.work.clear();
    // The closed connections end on the serving threads, which stop once nothing is pending.
    for (int i = 0; i < 200 && d.core.connections.open() > 0; ++i)
        QThread::msleep(5);
    // After at most about a second (200 waits of 5 ms), the loops are stopped even if connections
    // remain.
    for (const auto &loop : d.core.loops)
        loop->stop();
    for (QThread *thread : d.threads) {
        thread->wait();
        delete thread;
    }
    d.threads.clear();
    // A session waiting for its handler's answer holds a reference to itself. It is let go only
    // after the threads are joined, since they change that reference too.
    d.core.connections.releaseAll();
}

bool HttpFront::useTls(const QString &certFile, const QString &keyFile, QString *error)
{
    auto tls = std::make_unique<TlsContext>(certFile, keyFile);
    if (!tls->load(error))
        return false;
    m_impl->core.tls = std::move(tls);
    return true;
}

bool HttpFront::reloadTls(QString *error)
{
    // Clear HTTP has nothing to reload, which counts as success. Otherwise open connections keep
    // their context and later ones get the new one.
    if (!m_impl->core.tls)
        return true;
    return m_impl->core.tls->load(error);
}

int HttpFront::connections() const
{
    return m_impl->core.connections.open();
}
