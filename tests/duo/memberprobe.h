#pragma once

#include <QAudioBuffer>
#include <QJsonObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <map>
#include <memory>

class Screen;
class MediaStream;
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
    void hear(MediaStream *carrier);

    QPointer<VideoArea> m_area;
    QVideoSink m_sink;
    QVideoFrame m_last;
    int m_frames = 0;
    int m_sounds = 0;
    QAudioBuffer m_sound;
};

/// The screen that the stack shows, made by `make` as the window would make it, with a probe on
/// each of its video areas (uiC, uiD): what a member's client shows in these tests.
class ScreenHost {
public:
    using Maker = Screen *(*)(const QString &kind);
    explicit ScreenHost(Maker make)
        : m_make(make)
    {
    }
    ~ScreenHost();

    /// Makes the screen the stack now shows. The screen that was left ends later: this runs
    /// inside its own call to open().
    void host();
    void clear();

    std::unique_ptr<Screen> screen;
    std::map<QString, std::unique_ptr<AreaProbe>> probes;

private:
    Maker m_make;
};
