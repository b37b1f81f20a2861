#pragma once

#include "mediasource.h"

#include <QColor>
#include <QElapsedTimer>
#include <QRect>
#include <QSize>
#include <QTimer>

/// Stands in for a camera and microphone: colour bars with a moving square, a readable time
/// code (see TimeCode), an optional colour band along the bottom and an optional name written
/// large that tell one source from another, and a tone (440 Hz by default). For tests, benchmarks
/// and machines without a camera.
class SyntheticSource : public MediaSource {
    Q_OBJECT
public:
    struct Options {
        QSize size { 640, 480 };
        int frameRate = 15;
        bool video = true;
        bool audio = true;
        int toneHz = 440;
        QColor mark = {}; ///< the bottom band's colour; none when invalid
        QString label = {}; ///< written across the picture, above the clock; none when empty
        /// Up to this much (0-255) added to or taken from each colour of each pixel, as a
        /// camera's sensor does: costs the encoder what a camera's pictures do. 0: none.
        int grain = 0;
    };
    /// The bottom band that carries the mark, in a picture of that size.
    static QRect markBand(QSize size);
    explicit SyntheticSource(QObject *parent = nullptr);
    SyntheticSource(const Options &options, QObject *parent = nullptr);

    bool hasVideo() const override { return m_options.video; }
    bool hasAudio() const override { return m_options.audio; }
    int frameRate() const override { return m_options.frameRate; }
    QAudioFormat audioFormat() const override;
    void start() override;
    void stop() override;

    static constexpr int sampleRate = 44100;

private:
    void tick();
    /// One picture of the pattern at `frameIndex`, its time code `code`, its clock now.
    QImage pattern(qint64 frameIndex, quint32 code) const;
    QAudioBuffer tone(qint64 fromSample, qint64 count) const;
    void addGrain(QImage &image);

    Options m_options;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_frames = 0;
    qint64 m_samples = 0;
    quint32 m_noise = 2463534242; // xorshift state: cheap enough for every pixel
};
