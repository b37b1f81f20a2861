#include "httptransport.h"

#include "buildconfig.h"
#include "httpconnections.h"
#include "transportsecurity.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <vector>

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
    void alongside() { ++(*m_book)[m_path].alongside; }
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

/// Sends one attempt of the request through that manager.
using Post = std::function<QNetworkReply *(QNetworkAccessManager &)>;

/// Why an attempt brought nothing, when another may: a stall (no step for the silence limit, as
/// through a cut link) or a connection that failed.
enum class Miss { Stalled, Unconnected };

/// A request through its attempts: one at a time, but for a second one tried alongside while the
/// first waits for its connection. The first whose connection comes up carries on alone.
class HttpReply final : public Reply {
public:
    HttpReply(std::weak_ptr<HttpConnections> connections, Post post, const Request &request,
        const HttpTransport::Limits &limits, std::shared_ptr<FailureLog> log, TrafficBook traffic)
        : m_connections(std::move(connections))
        , m_post(std::move(post))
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
        connect(&m_pause, &QTimer::timeout, this, [this] {
            m_traffic.resent();
            launch(m_avoid);
        });
        m_second.setSingleShot(true);
        connect(&m_second, &QTimer::timeout, this, &HttpReply::tryAlongside);
        if (!request.saveTo.isEmpty())
            openFile(request.saveTo);
        launch(nullptr);
    }
    ~HttpReply() override
    {
        // While this is whole: a reply deleted on its way says nothing more to it.
        m_attempts.clear();
        m_spent.clear();
    }
    HttpReply(const HttpReply &) = delete;
    HttpReply &operator=(const HttpReply &) = delete;
    void abort() override
    {
        m_traffic.end(nullptr);
        m_done = true;
        m_deadline.stop();
        m_pause.stop();
        m_second.stop();
        for (const auto &attempt : m_attempts)
            attempt->abort(this);
    }

private:
    static constexpr qint64 ReadAheadBytes = 64 * 1024;

    /// `alongside`: a second attempt, on a manager of its own.
    void launch(const HttpConnections::Manager *avoid, bool alongside = false)
    {
        if (m_done)
            return;
        const auto connections = m_connections.lock();
        if (!connections)
            return fail({ Failure::Unreachable }); // the transport has gone
        auto manager = alongside ? HttpConnections::spare() : connections->take(avoid);
        QNetworkReply *reply = m_post(manager->network);
        m_path = reply->url().path();
        // A file may pause longer than an answer: its silence is bounded by the deadline.
        m_attempts.push_back(std::make_unique<HttpAttempt>(
            std::move(manager), reply, m_resends ? m_limits.inactivityMs : m_limits.deadlineMs));
        connect(&m_attempts.back()->silence(), &QTimer::timeout, this,
            [this, reply] { stalled(reply); });
        connect(reply, &QNetworkReply::uploadProgress, this, [this, reply] { stepped(reply); });
        QMetaObject::invokeMethod(
            reply, [reply] { reply->setReadBufferSize(ReadAheadBytes); }, Qt::QueuedConnection);
        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this, reply] {
            if (HttpAttempt *attempt = find(reply))
                attempt->startedConnecting();
        });
        // `encrypted` comes on a new connection only, and `requestSent` only after a body: a
        // request without one on a kept connection shows nothing until its answer.
        connect(reply, &QNetworkReply::encrypted, this, [this, reply] { wentUp(reply); });
        connect(reply, &QNetworkReply::requestSent, this, [this, reply] { wentUp(reply); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
            if (wentUp(reply))
                checkLength();
        });
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
            if (wentUp(reply))
                collect();
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] { done(reply); });
        armSecond();
    }
    // While one attempt alone waits for its connection, a second one goes alongside after
    // connectMs, on a connection of its own: through a cut link their connection tries come in
    // turn, twice as often as one attempt's, so that the link's return is seen sooner.
    void armSecond()
    {
        if (m_resends && m_attempts.size() == 1 && !m_attempts.front()->isUp()
            && !m_pause.isActive()) {
            if (!m_second.isActive())
                m_second.start(m_limits.connectMs);
            return;
        }
        m_second.stop();
    }
    void tryAlongside()
    {
        if (m_done || m_attempts.size() != 1 || !m_attempts.front()->isConnecting())
            return;
        m_traffic.alongside();
        launch(nullptr, true);
    }
    HttpAttempt *find(const QNetworkReply *reply) const
    {
        for (const auto &attempt : m_attempts)
            if (attempt->reply() == reply)
                return attempt.get();
        return nullptr;
    }
    /// The attempt whose connection came up first is the one: the others are dropped. True for it.
    bool wentUp(const QNetworkReply *reply)
    {
        HttpAttempt *attempt = m_done ? nullptr : find(reply);
        if (!attempt)
            return false;
        attempt->stepped();
        const bool fresh = attempt->isConnecting();
        if (!attempt->up())
            return true;
        if (const auto connections = m_connections.lock(); connections && fresh)
            connections->adopt(attempt->manager());
        m_pause.stop();
        for (auto it = m_attempts.begin(); it != m_attempts.end();) {
            if (it->get() == attempt) {
                ++it;
                continue;
            }
            (*it)->abort(this);
            it = retire(it);
        }
        armSecond();
        return true;
    }
    // An attempt that ends without an answer leaves its manager in doubt. Its reply may be in
    // its own signal: it goes once that is over.
    std::vector<std::unique_ptr<HttpAttempt>>::iterator retire(
        std::vector<std::unique_ptr<HttpAttempt>>::iterator it)
    {
        if (const auto connections = m_connections.lock())
            connections->doubt((*it)->manager().get(), (*it)->startedAtMs());
        m_spent.push_back(std::move(*it));
        if (m_spent.size() == 1)
            QMetaObject::invokeMethod(
                this, [this] { m_spent.clear(); }, Qt::QueuedConnection);
        return m_attempts.erase(it);
    }
    void stepped(const QNetworkReply *reply)
    {
        if (HttpAttempt *attempt = find(reply))
            attempt->stepped();
    }
    // No step for the silence limit: a cut link, or an old connection from an address the
    // phone no longer has.
    void stalled(QNetworkReply *reply)
    {
        HttpAttempt *attempt = m_done ? nullptr : find(reply);
        if (!attempt)
            return;
        m_lastError = u"no byte for %1 ms"_s.arg(attempt->silence().interval());
        attempt->abort(this);
        missed(reply, QNetworkReply::OperationCanceledError);
    }
    QNetworkReply *winner() const
    {
        return m_attempts.size() == 1 && m_attempts.front()->isUp() ? m_attempts.front()->reply()
                                                                    : nullptr;
    }
    // With this, Qt's network thread reads no further ahead of the reply than this much, so an
    // endless answer costs this memory and not what the network delivers before it is read here.
    // Qt hands the size on to that thread only once it has started the request, which it does
    // in an event queued by post(); a size set before is lost. Hence once that event has run
    // (queued in launch()), and again when the answer's head arrives.
    // An answer that says it is too long fails before any of its body is read.
    void checkLength()
    {
        QNetworkReply *reply = winner();
        reply->setReadBufferSize(ReadAheadBytes);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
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
        QNetworkReply *reply = winner();
        if (m_done || !reply || !reply->isOpen())
            return;
        if (!m_file) {
            m_body += reply->readAll();
            if (m_body.size() > m_maxBytes)
                fail({ Failure::Malformed });
            return;
        }
        const QByteArray chunk = reply->readAll();
        m_saved += chunk.size();
        if (m_saved > m_maxBytes)
            return fail({ Failure::Malformed });
        if (m_file->write(chunk) != chunk.size())
            return fail({ Failure::Unsaved });
        // A file may take longer than any answer: the deadline then bounds each pause.
        if (!chunk.isEmpty())
            m_deadline.start(m_limits.deadlineMs);
    }
    void done(QNetworkReply *reply)
    {
        if (m_done || !find(reply))
            return;
        m_lastError = reply->errorString();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status > 0)
            wentUp(reply);
        collect();
        if (m_done)
            return;
        if (status > 0 && status != 200)
            return fail(Failure::refused(status));
        if (reply->property(transportsecurity::PinRefused).toBool()
            || reply->error() == QNetworkReply::SslHandshakeFailedError)
            return fail({ Failure::Insecure });
        const QNetworkReply::NetworkError error = reply->error();
        if (error != QNetworkReply::NoError || status != 200)
            return missed(reply, error);
        if (m_file && !m_file->commit())
            return fail({ Failure::Unsaved });
        m_traffic.end(&Traffic::answered);
        m_done = true;
        m_deadline.stop();
        m_second.stop();
        Q_EMIT finished(m_body);
    }
    // An attempt that brought nothing: another goes when one may, and the request fails only
    // once none is left on its way.
    void missed(QNetworkReply *reply, QNetworkReply::NetworkError error)
    {
        // A silence ends the attempt as canceled (not by abort(): m_done is unset).
        const bool stalled = error == QNetworkReply::OperationCanceledError
            || error == QNetworkReply::TimeoutError;
        const auto it = std::find_if(m_attempts.begin(), m_attempts.end(),
            [reply](const auto &attempt) { return attempt->reply() == reply; });
        const HttpConnections::Manager *through = (*it)->manager().get();
        retire(it);
        const bool again = resend(stalled ? Miss::Stalled : Miss::Unconnected, through);
        armSecond();
        if (again || !m_attempts.empty())
            return;
        if (stalled)
            return fail(
                { error == QNetworkReply::TimeoutError ? Failure::Deadline : Failure::Aborted });
        fail({ Failure::Unreachable });
    }
    // Sends the request again after a pause, with the same Idempotency-Key (set on the
    // request), when the deadline leaves room: a stall at once but for a little jitter, since
    // the stall itself waited, and through another manager; a failed connection after a pause
    // that doubles, a few times.
    bool resend(Miss miss, const HttpConnections::Manager *through)
    {
        if (!m_resends)
            return false;
        if (m_pause.isActive())
            return true; // one is coming already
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
        qCDebug(lcTransport).noquote()
            << m_path << "sent again in" << jittered << "ms:" << m_lastError;
        m_avoid = miss == Miss::Stalled ? through : nullptr;
        m_pause.start(jittered);
        return true;
    }
    void fail(const Failure &failure)
    {
        m_log->failed(m_path, describe(failure, m_lastError));
        m_traffic.end(&Traffic::failed);
        abort();
        Q_EMIT failed(failure);
    }

    std::weak_ptr<HttpConnections> m_connections;
    Post m_post;
    /// On their way: one, or two while the first waits for its connection.
    std::vector<std::unique_ptr<HttpAttempt>> m_attempts;
    std::vector<std::unique_ptr<HttpAttempt>>
        m_spent; ///< dropped, deleted once out of their signals
    QString m_path; ///< the request's, for the log
    QString m_lastError; ///< the network layer's words for the last attempt's end
    qint64 m_maxBytes;
    std::shared_ptr<FailureLog> m_log;
    HttpTransport::Limits m_limits;
    QByteArray m_body;
    std::unique_ptr<QSaveFile> m_file; ///< where the answer goes, for a file
    qint64 m_saved = 0;
    QTimer m_deadline;
    QTimer m_pause; ///< between an attempt that brought nothing and the next
    QTimer m_second; ///< until a second attempt goes alongside one that waits for its connection
    const HttpConnections::Manager *m_avoid = nullptr; ///< where the pause's attempt must not go
    QElapsedTimer m_clock;
    int m_unconnected = 0; ///< attempts whose connection failed so far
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
    , m_connections(std::make_shared<HttpConnections>())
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
    QByteArrayList pairs;
    for (const auto &[key, value] : request.params)
        pairs << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    Post post = [http, body = pairs.join('&'), pin = m_pin](QNetworkAccessManager &manager) {
        QNetworkReply *reply = manager.post(http, body);
        transportsecurity::enforcePin(reply, pin);
        return reply;
    };
    return new HttpReply(m_connections, std::move(post), request, m_limits, m_log, m_traffic);
}
