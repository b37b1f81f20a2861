/*
 * Wraps GET replies so that their reader sees nothing until the whole answer has arrived. When the
 * inner reply finishes, its headers, attributes, address and body are copied, a JPEG body is
 * checked, and only then do the wrapper's own signals go out. Reads are served from the stored
 * body, with m_read marking how far the reader has got.
 */
#include "guardedpictures.h"

#include "boundedjpeg.h"
#include "photolog.h"

#include <cstring>

using namespace Qt::StringLiterals;

QNetworkReply *GuardedPictureNetwork::createRequest(
    Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    QNetworkReply *inner = QNetworkAccessManager::createRequest(op, request, outgoingData);
    if (op != GetOperation)
        return inner;
    return new CheckedPictureReply(inner, this);
}

CheckedPictureReply::CheckedPictureReply(QNetworkReply *inner, QObject *parent)
    : QNetworkReply(parent)
    , m_inner(inner)
{
    setRequest(inner->request());
    setOperation(inner->operation());
    setUrl(inner->url());
    connect(inner, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
    connect(inner, &QNetworkReply::finished, this, &CheckedPictureReply::innerFinished);
    if (inner->isFinished())
        QMetaObject::invokeMethod(this, &CheckedPictureReply::innerFinished, Qt::QueuedConnection);
}

void CheckedPictureReply::innerFinished()
{
    QNetworkReply &inner = *m_inner;
    for (const auto &[name, value] : inner.rawHeaderPairs())
        setRawHeader(name, value);
    for (auto attribute :
        { QNetworkRequest::HttpStatusCodeAttribute, QNetworkRequest::HttpReasonPhraseAttribute,
            QNetworkRequest::RedirectionTargetAttribute,
            QNetworkRequest::SourceIsFromCacheAttribute })
        setAttribute(attribute, inner.attribute(attribute));
    setUrl(inner.url());
    open(ReadOnly | Unbuffered); // before any error: opening clears the error text
    m_body = inner.readAll();
    if (inner.error() != NoError) {
        setError(inner.error(), inner.errorString());
    } else if (m_body.startsWith("\xFF\xD8")) {
        using BoundedJpeg::Fault;
        // The second check runs only if the first finds no fault. A refusal empties the body, so
        // no readyRead() follows, just the error and finished().
        if (BoundedJpeg::precheck(m_body) != Fault::None
            || BoundedJpeg::check(m_body) != Fault::None) {
            qCWarning(lcPhoto) << "image refusée:" << url().toDisplayString();
            m_body.clear();
            setError(UnknownContentError, u"image refusée"_s);
        }
    }
    // Set before the signals, so that a slot reading to the end gets -1 from readData() and not 0,
    // which would mean that more may come.
    setFinished(true);
    if (error() != NoError)
        Q_EMIT errorOccurred(error());
    if (!m_body.isEmpty())
        Q_EMIT readyRead();
    Q_EMIT finished();
}

CheckedPictureReply::~CheckedPictureReply()
{
    // The inner reply is not a child of this one, so it is released here. The pointer is null if
    // the inner reply was destroyed first.
    if (m_inner)
        m_inner->deleteLater();
}

void CheckedPictureReply::abort()
{
    if (m_inner)
        m_inner->abort();
}

qint64 CheckedPictureReply::bytesAvailable() const
{
    return m_body.size() - m_read + QNetworkReply::bytesAvailable();
}

qint64 CheckedPictureReply::readData(char *data, qint64 maxSize)
{
    // With 1000 bytes held and 900 read, a request for 400 copies 100.
    const qint64 n = std::min(maxSize, m_body.size() - m_read);
    if (n <= 0)
        return isFinished() ? -1 : 0;
    std::memcpy(data, m_body.constData() + m_read, size_t(n));
    m_read += n;
    return n;
}
