#include "incomingstream.h"

#include "codecs.h"
#include "soundoutput.h"

#include <QThread>

// Pictures the interface has not shown yet; past this a new one is dropped rather than queued.
static constexpr int maxPendingFrames = 2;

IncomingStream::IncomingStream(const QByteArray &url, const QString &name, QVideoSink *sink,
    QSize size, Sound sound, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_url(url)
    , m_sink(sink)
    , m_size(size)
    , m_sound(sound == Sound::Played ? new SoundOutput(this) : nullptr)
    , m_thread(QThread::create([this] { run(); }))
{
    m_thread->start();
}

IncomingStream::~IncomingStream()
{
    close();
}

void IncomingStream::run()
{
    const std::unique_ptr<MediaDecoder> decoder = codecs::newDecoder(m_abort);
    if (decoder)
        play(*decoder);
    // After close() too (its abort ends reading): the queued call then finds it closed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_closed)
                Q_EMIT stopped();
        },
        Qt::QueuedConnection);
}

void IncomingStream::play(MediaDecoder &decoder)
{
    decoder.size = m_size;
    decoder.tuning = m_tuning;
    decoder.onPicture = [this](const QVideoFrame &frame) {
        if (m_pendingFrames.fetch_add(1) >= maxPendingFrames) {
            --m_pendingFrames;
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, frame] { show(frame); }, Qt::QueuedConnection);
    };
    if (m_sound)
        decoder.onSound = [this](const QAudioBuffer &buffer) {
            QMetaObject::invokeMethod(
                this, [this, buffer] { hear(buffer); }, Qt::QueuedConnection);
        };
    if (decoder.open(m_url))
        while (decoder.step()) { }
}

void IncomingStream::show(const QVideoFrame &frame)
{
    --m_pendingFrames;
    if (m_closed || !m_sink)
        return;
    m_sink->setVideoFrame(frame);
    if (!std::exchange(m_started, true))
        Q_EMIT playing();
}

void IncomingStream::hear(const QAudioBuffer &buffer)
{
    if (m_closed)
        return;
    m_sound->play(buffer);
    Q_EMIT soundReceived(buffer);
}

void IncomingStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Reading may wait on a stream that sends nothing: cut it short at once.
    m_abort = true;
    m_thread->wait();
    if (m_sound)
        m_sound->stop();
    Q_EMIT closed();
}
