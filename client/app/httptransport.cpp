#include "httptransport.h"

#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTransport, "velunor.transport")

namespace {

class HttpReply final : public Reply {
public:
    HttpReply(QNetworkReply *reply, const HttpTransport::Limits &limits)
        : m_reply(reply)
        , m_maxBytes(limits.maxBodyBytes)
    {
        m_reply->setParent(this);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { fail({ Failure::Deadline }); });
        m_deadline.start(limits.deadlineMs);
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
    void collect()
    {
        if (m_done)
            return;
        m_body += m_reply->readAll();
        if (m_body.size() > m_maxBytes)
            fail({ Failure::Malformed });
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
        if (m_reply->error() == QNetworkReply::OperationCanceledError)
            return fail({ Failure::Aborted });
        if (m_reply->error() == QNetworkReply::TimeoutError)
            return fail({ Failure::Deadline });
        if (m_reply->error() != QNetworkReply::NoError || status != 200)
            return fail({ Failure::Unreachable });
        m_done = true;
        m_deadline.stop();
        Q_EMIT finished(m_body);
    }
    void fail(const Failure &failure)
    {
        qCDebug(lcTransport) << m_reply->url().path() << "failed:" << failure.kind
                             << failure.httpStatus << m_reply->errorString();
        abort();
        Q_EMIT failed(failure);
    }

    QNetworkReply *m_reply;
    qint64 m_maxBytes;
    QByteArray m_body;
    QTimer m_deadline;
    bool m_done = false;
};

} // namespace

HttpTransport::HttpTransport(const QUrl &base, Limits limits)
    : m_base(base)
    , m_limits(limits)
{
    m_manager.setTransferTimeout(m_limits.inactivityMs);
    // The token must never reach another host.
    m_manager.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

Reply *HttpTransport::send(const Request &request)
{
    QNetworkRequest http(m_base.resolved(QUrl(request.operation.path)));
    http.setHeader(
        QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded; charset=utf-8"_ba);
    if (!m_token.isEmpty())
        http.setRawHeader("Authorization", "Bearer " + m_token);
    QByteArrayList pairs;
    for (const auto &[key, value] : request.params)
        pairs << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    const QByteArray body = pairs.join('&');
    return new HttpReply(m_manager.post(http, body), m_limits);
}
