#pragma once

#include "mediatuning.h"

#include <QAudioBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

class MediaSource;
class QThread;

/// A live stream published under a name from a camera and microphone source. Encoding and
/// sending run on a thread of their own; signals arrive on the owner's thread.
class OutgoingStream : public QObject {
    Q_OBJECT
public:
    /// `url`: the stream's address (MediaConnection::streamUrl), which may hold the token.
    OutgoingStream(
        const QByteArray &url, const QString &name, MediaSource *source, QObject *parent = nullptr);
    ~OutgoingStream() override;

    QString name() const { return m_name; }
    bool isClosed() const { return m_closed; }
    /// Bytes of sound and pictures sent so far, and the pictures' mean quantiser (lower is
    /// finer); read from any thread.
    qint64 bytesSent() const { return m_bytesSent; }
    double meanVideoQp() const { return m_meanVideoQp; }
    /// Pictures sent so far, those dropped for having waited too long, and the pictures' bit
    /// rate cap now (MediaTuning::adaptiveRate; 0 without); read from any thread.
    qint64 picturesSent() const { return m_picturesSent; }
    qint64 picturesDropped() const { return m_picturesDropped; }
    int videoKbps() const { return m_videoKbps; }
    /// Stops the source's delivery and ends the stream on the server; returns when it has.
    void close();

Q_SIGNALS:
    /// The server took the stream and its first picture went out.
    void publishing();
    /// Publishing ended before close(): the media server refused the stream (the service
    /// did not allow it) or the connection to it broke.
    void stopped();
    void closed();

private:
    struct Item {
        QImage picture;
        QAudioBuffer sound;
        qint64 timeMs = 0;
    };
    void push(Item item);
    /// The next item to send, and how long the one after it has waited (0: none waits).
    bool next(Item &item, qint64 &queuedMs);
    void run();
    /// Encodes and sends until closed (true) or until the server or the network ends it.
    bool send();

    QString m_name;
    QByteArray m_url;
    QPointer<MediaSource> m_source;
    int m_frameRate = 0;
    QAudioFormat m_audioFormat;
    const MediaTuning m_tuning = MediaTuning::current();
    QElapsedTimer m_clock;
    std::atomic_bool m_abort = false; // cuts a blocked network call short
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Item> m_queue;
    bool m_stopping = false;
    bool m_closed = false;
    bool m_announce = true; // worker thread only
    qint64 m_lastPictureMs = 0; // when the last picture went out; worker thread only
    std::atomic<qint64> m_bytesSent = 0;
    std::atomic<double> m_meanVideoQp = 0;
    std::atomic<qint64> m_picturesSent = 0;
    std::atomic<qint64> m_picturesDropped = 0;
    std::atomic<int> m_videoKbps = 0;
    std::unique_ptr<QThread> m_thread;
};
