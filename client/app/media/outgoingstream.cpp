#include "outgoingstream.h"

#include "codecs.h"
#include "mediasource.h"
#include "ratecontroller.h"

#include <QThread>

// Beyond this the encoder is behind (or gone): the oldest items are dropped to keep up.
static constexpr size_t maxQueued = 32;
static constexpr int closeGraceMs = 500;
static constexpr int keptPictureMs = 1000;

OutgoingStream::OutgoingStream(
    const QByteArray &url, const QString &name, MediaSource *source, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_url(url)
    , m_source(source)
    , m_frameRate(source->frameRate())
    , m_audioFormat(source->hasAudio() ? source->audioFormat() : QAudioFormat())
    , m_thread(QThread::create([this] { run(); }))
{
    m_clock.start();
    // Sources may deliver on their own threads; the queue is the only shared state.
    connect(
        source, &MediaSource::videoFrame, this,
        [this](const QImage &image) {
            // Timed on delivery, so waiting in the queue does not shift the picture against the
            // sound.
            push({ image, {}, m_clock.elapsed() });
        },
        Qt::DirectConnection);
    if (source->hasAudio())
        connect(
            source, &MediaSource::audioSamples, this,
            [this](const QAudioBuffer &buffer) {
                push({ {}, buffer, m_clock.elapsed() });
            },
            Qt::DirectConnection);
    m_thread->start();
    source->start();
}

OutgoingStream::~OutgoingStream()
{
    close();
}

void OutgoingStream::push(Item item)
{
    QMutexLocker lock(&m_mutex);
    m_queue.push_back(std::move(item));
    while (m_queue.size() > maxQueued)
        m_queue.pop_front();
    m_wake.wakeOne();
}

bool OutgoingStream::next(Item &item, qint64 &queuedMs)
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (m_queue.empty() && !m_stopping)
            m_wake.wait(&m_mutex);
        if (m_stopping)
            return false;
        item = std::move(m_queue.front());
        m_queue.pop_front();
        const qint64 now = m_clock.elapsed();
        // A backlog is not sent late: its pictures go, its sound still plays; but a picture
        // a second goes however late, or a link that carries little more than the sound
        // would carry no picture at all.
        if (!item.picture.isNull()) {
            if (m_tuning.adaptiveRate && now - item.timeMs > m_tuning.stalePictureMs
                && now - m_lastPictureMs < keptPictureMs) {
                ++m_picturesDropped;
                continue;
            }
            m_lastPictureMs = now;
        }
        queuedMs = m_queue.empty() ? 0 : now - m_queue.front().timeMs;
        return true;
    }
}

void OutgoingStream::run()
{
    if (send())
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_closed)
                Q_EMIT stopped();
        },
        Qt::QueuedConnection);
}

bool OutgoingStream::send()
{
    const std::unique_ptr<MediaEncoder> created = codecs::newEncoder(m_abort);
    if (!created)
        return false;
    MediaEncoder &encoder = *created;
    encoder.tuning = m_tuning;
    RateController rate({ .floorKbps = m_tuning.floorKbps, .ceilingKbps = m_tuning.ceilingKbps });
    if (m_tuning.adaptiveRate)
        m_videoKbps = rate.videoKbps();
    qint64 bytes = 0, blocked = 0, queuedMs = 0;
    bool open = false;
    Item item;
    while (next(item, queuedMs)) {
        // The first picture gives the size; sound before it has nothing to go with.
        if (!open && item.picture.isNull())
            continue;
        if (!open) {
            if (!encoder.open(m_url, item.picture.size(), m_frameRate, m_audioFormat))
                return false;
            open = true;
        }
        const bool sent = item.picture.isNull() ? encoder.writeAudio(item.sound, item.timeMs)
                                                : encoder.writeVideo(item.picture, item.timeMs);
        if (!sent)
            return false;
        if (m_tuning.adaptiveRate
            && rate.wrote(m_clock.elapsed(),
                encoder.bytesSent() - std::exchange(bytes, encoder.bytesSent()),
                encoder.blockedMs() - std::exchange(blocked, encoder.blockedMs()), queuedMs,
                encoder.unsentBytes())) {
            encoder.setVideoKbps(rate.videoKbps());
            m_videoKbps = rate.videoKbps();
        }
        m_picturesSent += item.picture.isNull() ? 0 : 1;
        m_bytesSent = encoder.bytesSent();
        m_meanVideoQp = encoder.meanVideoQp();
        if (!item.picture.isNull() && std::exchange(m_announce, false))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_closed)
                        Q_EMIT publishing();
                },
                Qt::QueuedConnection);
    }
    return true;
}

void OutgoingStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        // A source owned elsewhere keeps running, as others may be using it; here it is just
        // disconnected.
        if (m_source->parent() == this)
            m_source->stop();
    }
    {
        // Without the lock, the flag could be set between the worker's check and its wait, and the
        // wake-up would be lost.
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    // A send stuck on a dead peer is cut short rather than waited for.
    if (!m_thread->wait(closeGraceMs)) {
        // The encoder's interrupt callback sees this flag and makes the blocked call fail, which
        // lets the second, unlimited wait end.
        m_abort = true;
        m_thread->wait();
    }
    Q_EMIT closed();
}
