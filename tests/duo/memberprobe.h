#pragma once

#include <QAudioBuffer>
#include <QJsonObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

class VideoArea;

/// What one video area of a screen shows and plays: the sink the area is given (in place of
/// a view's video output), its frames and the sound of its stream.
class AreaProbe : public QObject {
public:
    explicit AreaProbe(VideoArea *area);
    /// picture, frames, mark (colour of the synthetic band), age (of the time code, ms),
    /// sounds (buffers heard), hz (tone of the last one).
    QJsonObject state() const;

private:
    void follow();

    QPointer<VideoArea> m_area;
    QVideoSink m_sink;
    QVideoFrame m_last;
    int m_frames = 0;
    int m_sounds = 0;
    QAudioBuffer m_sound;
};
