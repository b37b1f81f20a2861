#include "httptransport.h"

#include "buildconfig.h"
#include "transportsecurity.h"

#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSaveFile>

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

class HttpReply final : public Reply {
public:
    HttpReply(QNetworkReply *reply, const Request &request, const HttpTransport::Limits &limits,
        std::shared_ptr<FailureLog> log)
        : m_reply(reply)
        , m_maxBytes(request.maxBytes > 0 ? request.maxBytes : limits.maxBodyBytes)
        , m_log(std::move(log))
        , m_deadlineMs(limits.deadlineMs)
    {
        m_reply->setParent(this);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { fail({ Failure::Deadline }); });
        m_deadline.start(m_deadlineMs);
        QMetaObject::invokeMethod(this, &HttpReply::limitReadAhead, Qt::QueuedConnection);
        if (!request.saveTo.isEmpty())
            openFile(request.saveTo);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpReply::checkLength);
        connect(m_reply, &QNetworkReply::readyRead, this, &HttpReply::collect);
        connect(m_reply, &QNetworkReply::finished, this, &HttpReply::done);
    }
    void abort() override
    {
        m_done = true;
        m_deadline.stop();
        m_reply->abort();
    }

private:
    static constexpr qint64 ReadAheadBytes = 64 * 1024;

    // With this, Qt's network thread reads no further ahead of the reply than this much, so an
    // endless answer costs this memory and not what the network delivers before it is read here.
    // Qt hands the size on to that thread only once it has started the request, which it does
    // in an event queued by post(); a size set before is lost. Hence once that event has run,
    // and again when the answer's head arrives.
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
            m_deadline.start(m_deadlineMs);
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
        if (m_reply->error() == QNetworkReply::OperationCanceledError)
            return fail({ Failure::Aborted });
        if (m_reply->error() == QNetworkReply::TimeoutError)
            return fail({ Failure::Deadline });
        if (m_reply->error() != QNetworkReply::NoError || status != 200)
            return fail({ Failure::Unreachable });
        if (m_file && !m_file->commit())
            return fail({ Failure::Unsaved });
        m_done = true;
        m_deadline.stop();
        Q_EMIT finished(m_body);
    }
    void fail(const Failure &failure)
    {
        m_log->failed(m_reply->url().path(), describe(failure, m_reply->errorString()));
        abort();
        Q_EMIT failed(failure);
    }

    QNetworkReply *m_reply;
    qint64 m_maxBytes;
    std::shared_ptr<FailureLog> m_log;
    int m_deadlineMs;
    QByteArray m_body;
    std::unique_ptr<QSaveFile> m_file; ///< where the answer goes, for a file
    qint64 m_saved = 0;
    QTimer m_deadline;
    bool m_done = false;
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
    , m_log(std::make_shared<FailureLog>(limits.quietLogMs))
    , m_ssl(transportsecurity::configuration())
    , m_pin(VELUNOR_SERVICE_PIN)
{
    m_manager.setTransferTimeout(m_limits.inactivityMs);
    // The token must never reach another host.
    m_manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

Reply *HttpTransport::send(const Request &request)
{
    const QUrl url = m_base.resolved(QUrl(request.operation.path));
    if (!transportsecurity::allowed(url)) {
        m_log->failed(url.path(), u"cleartext to another host refused"_s);
        return new RefusedReply;
    }
    QNetworkRequest http(url);
    http.setSslConfiguration(m_ssl);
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
    const QByteArray body = pairs.join('&');
    QNetworkReply *reply = m_manager.post(http, body);
    transportsecurity::enforcePin(reply, m_pin);
    return new HttpReply(reply, request, m_limits, m_log);
}
