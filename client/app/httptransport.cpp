#include "httptransport.h"

#include "buildconfig.h"
#include "transportsecurity.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// Debug lines only when QT_LOGGING_RULES asks: an unreachable server must not flood stderr.
Q_LOGGING_CATEGORY(lcTransport, "velunor.transport", QtInfoMsg)

FailureLog::FailureLog(int quietMs)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    QObject::connect(&m_quiet, &QTimer::timeout, [this] {
        flush();
        m_last.clear();
    });
}

FailureLog::~FailureLog()
{
    flush();
}

void FailureLog::failed(const QString &path, const QString &reason)
{
    if (!lcTransport().isDebugEnabled())
        return;
    m_quiet.start();
    // The reason alone: while the server is away every operation fails the same way.
    if (reason == m_last) {
        ++m_repeats;
        return;
    }
    flush();
    m_last = reason;
    qCDebug(lcTransport).noquote() << path << "failed:" << reason;
}

void FailureLog::flush()
{
    if (m_repeats > 0)
        qCDebug(lcTransport).noquote()
            << "failed:" << m_last << u"(%1 more times)"_s.arg(m_repeats);
    m_repeats = 0;
}

namespace {

QByteArray newIdempotencyKey()
{
    quint32 bits[4];
    QRandomGenerator::system()->fillRange(bits);
    return QByteArray(reinterpret_cast<const char *>(bits), sizeof bits).toHex();
}

// The failure as one short line; the network layer's own words say why nothing came.
QString describe(const Failure &failure, const QString &networkError)
{
    switch (failure.kind) {
    case Failure::Deadline:
        return u"deadline"_s;
    case Failure::Refused:
        return u"status %1"_s.arg(failure.httpStatus);
    case Failure::Malformed:
        return u"body too large"_s;
    case Failure::Aborted:
        return u"aborted"_s;
    case Failure::Unsaved:
        return u"not saved"_s;
    case Failure::Insecure:
        return u"insecure: "_s + networkError;
    case Failure::Unreachable:
        break;
    }
    return u"unreachable: "_s + networkError;
}

using TrafficBook = std::shared_ptr<QHash<QString, Traffic>>;

/// One request's place in its operation's traffic, from its sending to its end.
class TrafficEntry {
public:
    TrafficEntry(TrafficBook book, const QString &path)
        : m_book(std::move(book))
        , m_path(path)
    {
        Traffic &t = (*m_book)[m_path];
        ++t.sent;
        t.mostInFlight = std::max(t.mostInFlight, ++t.inFlight);
    }
    ~TrafficEntry() { end(nullptr); }
    TrafficEntry(const TrafficEntry &) = delete;
    TrafficEntry &operator=(const TrafficEntry &) = delete;
    void resent() { ++(*m_book)[m_path].resent; }
    /// Counted once: the first outcome (answered, failed, or none for a drop) is the one.
    void end(int Traffic::*outcome)
    {
        if (m_ended)
            return;
        m_ended = true;
        Traffic &t = (*m_book)[m_path];
        --t.inFlight;
        if (outcome)
            ++(t.*outcome);
    }

private:
    TrafficBook m_book;
    QString m_path;
    bool m_ended = false;
};

} // namespace

/// The transport's network manager, renewed after a stall: Qt hands a connection that is still
/// trying to connect to the next request, which then waits out the system's growing pauses
/// between its tries, long after a cut link is back. A new manager has connections of its own;
/// the old one lives on for the attempts still on it.
class HttpConnections {
public:
    explicit HttpConnections(int inactivityMs)
        : m_inactivityMs(inactivityMs)
    {
        renew();
    }
    std::shared_ptr<QNetworkAccessManager> current() const { return m_current; }
    /// An attempt stalled: the next ones go through a new manager. Once per spell, as every
    /// attempt through a cut link stalls alike.
    void stalled()
    {
        if (m_renewed.hasExpired(m_inactivityMs))
            renew();
    }

private:
    void renew()
    {
        m_current = std::make_shared<QNetworkAccessManager>();
        m_current->setTransferTimeout(m_inactivityMs);
        // The token must never reach another host.
        m_current->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
        m_renewed.start();
    }

    int m_inactivityMs;
    std::shared_ptr<QNetworkAccessManager> m_current;
    QElapsedTimer m_renewed;
};

namespace {

/// One attempt of a request, with the manager it went through (which must outlive it).
struct Attempt {
    std::shared_ptr<QNetworkAccessManager> manager;
    QNetworkReply *reply = nullptr;
};
/// Sends one attempt: a new QNetworkReply each time, or none once the transport has gone;
/// `afterStall` when the attempt before it stalled.
using Post = std::function<Attempt(bool afterStall)>;

/// Why an attempt brought nothing, when another may: a stall (no byte moved for the transfer
/// timeout, as through a cut link) or a connection that failed.
enum class Miss { Stalled, Unconnected };

class HttpReply final : public Reply {
public:
    HttpReply(Post post, const Request &request, const HttpTransport::Limits &limits,
        std::shared_ptr<FailureLog> log, TrafficBook traffic)
        : m_post(std::move(post))
        , m_maxBytes(request.maxBytes > 0 ? request.maxBytes : limits.maxBodyBytes)
        , m_log(std::move(log))
        , m_limits(limits)
        , m_traffic(std::move(traffic), request.operation.path)
        // A file's part already written cannot be taken back: it is never sent again.
        , m_resends(request.saveTo.isEmpty())
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { fail({ Failure::Deadline }); });
        m_deadline.start(m_limits.deadlineMs);
        m_clock.start();
        m_pause.setSingleShot(true);
        connect(&m_pause, &QTimer::timeout, this, [this] { attempt(true); });
        if (!request.saveTo.isEmpty())
            openFile(request.saveTo);
        attempt(false);
    }
    ~HttpReply() override { delete m_reply; } // before its manager may go
    HttpReply(const HttpReply &) = delete;
    HttpReply &operator=(const HttpReply &) = delete;
    void abort() override
    {
        m_traffic.end(nullptr);
        m_done = true;
        m_deadline.stop();
        m_pause.stop();
        if (m_reply)
            m_reply->abort();
    }

private:
    static constexpr qint64 ReadAheadBytes = 64 * 1024;

    void attempt(bool again)
    {
        if (m_done)
            return;
        if (m_reply)
            m_reply->deleteLater(); // a child of its manager, which goes with it if sooner
        m_reply = nullptr;
        Attempt next = m_post(again && m_stalled);
        m_manager = std::move(next.manager);
        m_reply = next.reply;
        if (!m_reply)
            return fail({ Failure::Unreachable });
        m_body.clear();
        QMetaObject::invokeMethod(
            m_reply, [reply = m_reply] { reply->setReadBufferSize(ReadAheadBytes); },
            Qt::QueuedConnection);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpReply::checkLength);
        connect(m_reply, &QNetworkReply::readyRead, this, &HttpReply::collect);
        connect(m_reply, &QNetworkReply::finished, this, &HttpReply::done);
    }
    // With this, Qt's network thread reads no further ahead of the reply than this much, so an
    // endless answer costs this memory and not what the network delivers before it is read here.
    // Qt hands the size on to that thread only once it has started the request, which it does
    // in an event queued by post(); a size set before is lost. Hence once that event has run
    // (queued in attempt()), and again when the answer's head arrives.
    void limitReadAhead() { m_reply->setReadBufferSize(ReadAheadBytes); }
    // An answer that says it is too long fails before any of its body is read.
    void checkLength()
    {
        limitReadAhead();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (!m_done && length.isValid() && length.toLongLong() > m_maxBytes)
            fail({ Failure::Malformed });
    }
    void openFile(const QString &path)
    {
        m_file = std::make_unique<QSaveFile>(path);
        if (!m_file->open(QIODevice::WriteOnly))
            QMetaObject::invokeMethod(
                this, [this] { fail({ Failure::Unsaved }); }, Qt::QueuedConnection);
    }
    void collect()
    {
        if (m_done)
            return;
        if (!m_file) {
            m_body += m_reply->readAll();
            if (m_body.size() > m_maxBytes)
                fail({ Failure::Malformed });
            return;
        }
        const QByteArray chunk = m_reply->readAll();
        m_saved += chunk.size();
        if (m_saved > m_maxBytes)
            return fail({ Failure::Malformed });
        if (m_file->write(chunk) != chunk.size())
            return fail({ Failure::Unsaved });
        // A file may take longer than any answer: the deadline then bounds each pause.
        if (!chunk.isEmpty())
            m_deadline.start(m_limits.deadlineMs);
    }
    void done()
    {
        if (m_done)
            return;
        collect();
        if (m_done)
            return;
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status > 0 && status != 200)
            return fail(Failure::refused(status));
        if (m_reply->property(transportsecurity::PinRefused).toBool()
            || m_reply->error() == QNetworkReply::SslHandshakeFailedError)
            return fail({ Failure::Insecure });
        const QNetworkReply::NetworkError error = m_reply->error();
        // Qt's transfer timeout ends the attempt as canceled (not by abort(): m_done is unset).
        const bool stalled = error == QNetworkReply::OperationCanceledError
            || error == QNetworkReply::TimeoutError;
        if (error != QNetworkReply::NoError || status != 200) {
            m_stalled = stalled;
            if (resend(stalled ? Miss::Stalled : Miss::Unconnected))
                return;
            if (stalled)
                return fail({ error == QNetworkReply::TimeoutError ? Failure::Deadline
                                                                   : Failure::Aborted });
            return fail({ Failure::Unreachable });
        }
        if (m_file && !m_file->commit())
            return fail({ Failure::Unsaved });
        m_traffic.end(&Traffic::answered);
        m_done = true;
        m_deadline.stop();
        Q_EMIT finished(m_body);
    }
    // Sends the request again after a pause, with the same Idempotency-Key (set on the
    // request), when the deadline leaves room: a stall at once but for a little jitter, since
    // the stall itself waited; a failed connection after a pause that doubles, a few times.
    bool resend(Miss miss)
    {
        if (!m_resends)
            return false;
        int step = 0;
        if (miss == Miss::Unconnected) {
            if (m_unconnected >= m_limits.unconnectedRetries)
                return false;
            step = m_unconnected++;
        }
        const int pause = std::min(m_limits.retryCapMs, m_limits.retryBaseMs << step);
        const int jittered = pause / 2 + int(QRandomGenerator::global()->bounded(pause / 2 + 1));
        if (m_clock.elapsed() + jittered >= m_limits.deadlineMs)
            return false;
        m_traffic.resent();
        qCDebug(lcTransport).noquote() << m_reply->url().path() << "sent again in" << jittered
                                       << "ms:" << m_reply->errorString();
        m_pause.start(jittered);
        return true;
    }
    void fail(const Failure &failure)
    {
        m_log->failed(m_reply ? m_reply->url().path() : QString(),
            describe(failure, m_reply ? m_reply->errorString() : QString()));
        m_traffic.end(&Traffic::failed);
        abort();
        Q_EMIT failed(failure);
    }

    Post m_post;
    std::shared_ptr<QNetworkAccessManager> m_manager; ///< the current attempt's
    QNetworkReply *m_reply = nullptr; ///< the attempt on its way, or the last one
    qint64 m_maxBytes;
    std::shared_ptr<FailureLog> m_log;
    HttpTransport::Limits m_limits;
    QByteArray m_body;
    std::unique_ptr<QSaveFile> m_file; ///< where the answer goes, for a file
    qint64 m_saved = 0;
    QTimer m_deadline;
    QTimer m_pause; ///< between two attempts
    QElapsedTimer m_clock;
    int m_unconnected = 0; ///< attempts whose connection failed so far
    bool m_stalled = false; ///< the last attempt moved no byte for the transfer timeout
    bool m_done = false;
    TrafficEntry m_traffic;
    bool m_resends;
};

/// A request refused before any connection: it fails once the caller has connected.
class RefusedReply final : public Reply {
public:
    RefusedReply()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT failed({ Failure::Insecure, 0, true });
            },
            Qt::QueuedConnection);
    }
    void abort() override { disconnect(); }
};

} // namespace

HttpTransport::HttpTransport(const QUrl &base, Limits limits)
    : m_base(base)
    , m_limits(limits)
    , m_connections(std::make_shared<HttpConnections>(limits.inactivityMs))
    , m_log(std::make_shared<FailureLog>(limits.quietLogMs))
    , m_pin(VELUNOR_SERVICE_PIN)
{
}

Reply *HttpTransport::send(const Request &request)
{
    const QUrl url = m_base.resolved(QUrl(request.operation.path));
    if (!transportsecurity::allowed(url)) {
        m_log->failed(url.path(), u"cleartext to another host refused"_s);
        return new RefusedReply;
    }
    QNetworkRequest http(url);
    if (url.scheme() == u"https") {
        if (!m_ssl)
            m_ssl = transportsecurity::configuration();
        http.setSslConfiguration(*m_ssl);
    }
    http.setHeader(
        QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded; charset=utf-8"_ba);
    if (!m_token.isEmpty())
        http.setRawHeader("Authorization", "Bearer " + m_token);
    // Set on the request, so Qt's own resend after a dropped connection carries the same key.
    // A caller retrying a write itself passes the first try's key.
    http.setRawHeader("Idempotency-Key",
        request.idempotencyKey.isEmpty() ? newIdempotencyKey() : request.idempotencyKey);
    if (!request.saveTo.isEmpty())
        http.setTransferTimeout(m_limits.deadlineMs); // a file's pauses: bounded by the deadline
    QByteArrayList pairs;
    for (const auto &[key, value] : request.params)
        pairs << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    Post post = [connections = std::weak_ptr<HttpConnections>(m_connections), http,
                    body = pairs.join('&'), pin = m_pin](bool afterStall) -> Attempt {
        const auto link = connections.lock();
        if (!link)
            return {};
        if (afterStall)
            link->stalled();
        Attempt attempt { link->current(), nullptr };
        attempt.reply = attempt.manager->post(http, body);
        transportsecurity::enforcePin(attempt.reply, pin);
        return attempt;
    };
    return new HttpReply(std::move(post), request, m_limits, m_log, m_traffic);
}
