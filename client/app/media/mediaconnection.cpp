/*
 * Opens one RTMP session and, while its last status is success, creates the streams that publish
 * and play beside it. Each stream gets its own address, carrying the token, and becomes a child of
 * the connection. The lists only watch the streams through QPointer, so one deleted elsewhere
 * reads as null.
 */
#include "mediaconnection.h"

#include "codecs.h"
#include "devicesource.h"
#include "incomingstream.h"
#include "mediaaddress.h"
#include "outgoingstream.h"
#include "rtmpsession.h"

#include <QMediaDevices>
#include <QUrl>

using namespace Qt::StringLiterals;

QString MediaConnection::address(const QString &host)
{
    return mediaaddress::of(host);
}

QByteArray MediaConnection::streamUrl(
    const QString &address, const QString &name, const QByteArray &token)
{
    // A name "a/b?c" becomes "a%2Fb%3Fc", which adds neither a path segment nor a query.
    QByteArray url = address.toUtf8() + '/' + QUrl::toPercentEncoding(name);
    if (!token.isEmpty())
        url += "?token=" + token.toPercentEncoding();
    return url;
}

MediaConnection::~MediaConnection()
{
    close();
}

void MediaConnection::connectTo(const QString &address, const QByteArray &token)
{
    // A second call changes nothing until close() has cleared the session.
    if (m_session)
        return;
    m_address = address;
    m_token = token;
    m_session = new RtmpSession(address, this);
    connect(m_session, &RtmpSession::status, this, &MediaConnection::onStatus);
}

void MediaConnection::onStatus(const QString &code)
{
    qCDebug(lcMedia) << m_address << code;
    const bool success = code == u"NetConnection.Connect.Success"_s;
    // Set before the signals, so a slot on connected() can publish or play at once. Any later
    // status other than success clears it again, and both then return null.
    m_connected = success;
    Q_EMIT statusChanged(code);
    if (success)
        Q_EMIT connected();
}

OutgoingStream *MediaConnection::publish(const QString &name, MediaSource *source)
{
    if (!m_connected || !source || !source->hasVideo())
        return nullptr;
    prune();
    auto *stream = new OutgoingStream(streamUrl(m_address, name, m_token), name, source, this);
    m_published.append(stream);
    return stream;
}

OutgoingStream *MediaConnection::publishCamera(const QString &name, QVideoSink *preview)
{
    const auto camera = DeviceSource::chooseCamera(QMediaDevices::videoInputs());
    if (!m_connected || !camera)
        return nullptr;
    auto *source = new DeviceSource(*camera);
    // The preview must be set first: publish() creates the stream, whose constructor starts the
    // source.
    source->setPreview(preview);
    OutgoingStream *stream = publish(name, source);
    // The stream now owns the source and deletes it with itself. OutgoingStream::close() also
    // stops a source only when the stream is its parent.
    source->setParent(stream);
    return stream;
}

IncomingStream *MediaConnection::play(
    const QString &name, QVideoSink *sink, QSize size, IncomingStream::Sound sound)
{
    if (!m_connected)
        return nullptr;
    prune();
    auto *stream
        = new IncomingStream(streamUrl(m_address, name, m_token), name, sink, size, sound, this);
    m_played.append(stream);
    return stream;
}

void MediaConnection::prune()
{
    m_published.removeIf([](const auto &stream) { return stream.isNull(); });
    m_played.removeIf([](const auto &stream) { return stream.isNull(); });
}

void MediaConnection::close()
{
    if (!m_session)
        return;
    // Each close() waits for the stream's thread, so this blocks; a stuck publisher gets 500 ms
    // before its send is aborted.
    for (const auto &stream : std::as_const(m_published))
        if (stream)
            stream->close();
    for (const auto &stream : std::as_const(m_played))
        if (stream)
            stream->close();
    m_session->stop();
    // Deletion waits for the event loop, as close() may be running inside a slot called by the
    // session's own signal.
    m_session->deleteLater();
    m_session = nullptr;
    m_connected = false;
    Q_EMIT closed();
}
