/*
 * Keeps the stream an area shows and emits the change signals the view binds to. Replacing or
 * clearing a stream also closes the old one.
 */
#include "videoarea.h"

#include "medialink.h"

namespace {
const QSize defaultSize { 320, 240 };
}

void VideoArea::setSink(QObject *sink)
{
    if (sink == m_sink)
        return;
    m_sink = sink;
    Q_EMIT sinkChanged();
}

QSize VideoArea::size() const
{
    return m_size.isEmpty() ? defaultSize : m_size;
}

void VideoArea::setSize(QSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    Q_EMIT sizeChanged();
}

bool VideoArea::hasPicture() const
{
    return m_stream && m_stream->isShowing();
}

void VideoArea::setNotice(const QString &notice)
{
    if (notice == m_notice)
        return;
    m_notice = notice;
    Q_EMIT noticeChanged();
}

void VideoArea::show(MediaStream *stream)
{
    if (stream == m_stream)
        return;
    clear();
    m_stream = stream;
    if (stream) {
        connect(stream, &MediaStream::showingChanged, this, &VideoArea::pictureChanged);
        // The QPointer is already null when destroyed is emitted, so hasPicture() then reads
        // false.
        connect(stream, &QObject::destroyed, this, &VideoArea::pictureChanged);
    }
    Q_EMIT streamChanged();
    Q_EMIT pictureChanged();
}

void VideoArea::clear()
{
    MediaStream *stream = m_stream;
    if (!stream)
        return;
    disconnect(stream, nullptr, this, nullptr);
    // Emptied before the signals go out, so their slots see no stream and a nested clear() returns
    // at once; the stream is closed last.
    m_stream = nullptr;
    Q_EMIT pictureChanged();
    Q_EMIT streamChanged();
    stream->close();
}
