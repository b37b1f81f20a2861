#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

/// Hands one stream's pictures (the own camera's preview) to their view together with another
/// stream's (the partner's): pictures of two streams come at unrelated moments, and each one
/// alone has the whole window drawn. While the leader's pictures come, a picture put in input()
/// waits for the leader's next one, a short while at most; otherwise it goes at once.
class PicturePairing : public QObject {
    Q_OBJECT
public:
    /// `output`: the view's sink for this stream.
    PicturePairing(QVideoSink *output, QObject *parent);

    /// Where this stream's pictures go.
    QVideoSink *input() { return &m_input; }
    /// The view's sink of the stream to go with (null: none).
    void follow(QVideoSink *leader);

private:
    bool leaderPlays() const;
    void take(const QVideoFrame &frame);
    void deliver(const QVideoFrame &frame);

    QPointer<QVideoSink> m_output;
    QVideoSink m_input;
    QPointer<QVideoSink> m_leader;
    QElapsedTimer m_leaderPicture; ///< since the leader's last picture
    QVideoFrame m_held;
    QTimer m_holdLimit;
};
