#include "videoarea.h"

#include "medialink.h"

#include <QVideoSink>

#include <utility>

namespace {
const QSize defaultSize { 320, 240 };
// A picture waits no longer than about one picture of a 15 frames/s stream: a stalled leader
// delays it that much at most.
constexpr int holdLimitMs = 70;
} // namespace

VideoArea::VideoArea(QObject *parent)
    : QObject(parent)
{
    m_holdLimit.setSingleShot(true);
    m_holdLimit.setInterval(holdLimitMs);
    connect(&m_holdLimit, &QTimer::timeout, this, [this] { deliver(std::exchange(m_held, {})); });
    connect(&m_input, &QVideoSink::videoFrameChanged, this, &VideoArea::take);
}

QVideoSink *VideoArea::sink()
{
    return m_sink ? &m_input : nullptr;
}

QObject *VideoArea::sinkObject() const
{
    return m_sink;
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
        connect(stream, &QObject::destroyed, this, &VideoArea::pictureChanged);
    }
    Q_EMIT streamChanged();
    Q_EMIT pictureChanged();
}

void VideoArea::followPictures(VideoArea *leader)
{
    if (m_leader)
        disconnect(m_leader, &VideoArea::pictureShown, this, nullptr);
    m_leader = leader;
    if (leader)
        connect(leader, &VideoArea::pictureShown, this, [this] {
            if (m_held.isValid())
                deliver(std::exchange(m_held, {}));
        });
}

void VideoArea::take(const QVideoFrame &frame)
{
    // An empty frame takes the picture away at once.
    if (frame.isValid() && m_leader && m_leader->hasPicture()) {
        m_held = frame;
        if (!m_holdLimit.isActive())
            m_holdLimit.start();
        return;
    }
    deliver(frame);
}

void VideoArea::deliver(const QVideoFrame &frame)
{
    m_held = {};
    m_holdLimit.stop();
    if (auto *output = qobject_cast<QVideoSink *>(m_sink.data())) {
        output->setVideoFrame(frame);
        if (frame.isValid())
            Q_EMIT pictureShown();
    }
}

void VideoArea::clear()
{
    MediaStream *stream = m_stream;
    if (!stream)
        return;
    disconnect(stream, nullptr, this, nullptr);
    m_stream = nullptr;
    Q_EMIT pictureChanged();
    Q_EMIT streamChanged();
    stream->close();
}
