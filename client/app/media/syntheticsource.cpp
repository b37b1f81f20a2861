/*
 * Draws test pictures and makes a matching tone on a timer, and sends both out as signals. start()
 * resets the counters and the clock; each tick then makes the sound due since the last one and
 * draws one picture, numbered by a frame counter. Sound is measured against the clock but pictures
 * are counted by ticks, so a late tick costs pictures, not sound.
 */
#include "syntheticsource.h"

#include "timecode.h"

#include <QPainter>
#include <QTime>

#include <cmath>

using namespace Qt::StringLiterals;

SyntheticSource::SyntheticSource(QObject *parent)
    : SyntheticSource(Options {}, parent)
{
}

SyntheticSource::SyntheticSource(const Options &options, QObject *parent)
    : MediaSource(parent)
    , m_options(options)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    // At 15 frames/s the interval is 1000 / 15 = 66 whole milliseconds; a rate of 0 or less counts
    // as 1, which avoids a division by zero.
    m_timer.setInterval(1000 / qMax(1, m_options.frameRate));
    connect(&m_timer, &QTimer::timeout, this, &SyntheticSource::tick);
}

void SyntheticSource::start()
{
    m_frames = m_samples = 0;
    m_clock.start();
    m_timer.start();
    tick();
}

void SyntheticSource::stop()
{
    m_timer.stop();
}

QImage SyntheticSource::pattern(qint64 frameIndex, quint32 code) const
{
    static const QColor bars[]
        = { Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue };
    const QSize size = m_options.size;
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // The extra pixel keeps the right edge covered: 640 / 7 + 1 = 92, and 7 * 92 = 644 reaches
    // past it.
    const int barWidth = size.width() / 7 + 1;
    for (int i = 0; i < 7; ++i)
        painter.fillRect(i * barWidth, 0, barWidth, size.height(), bars[i]);
    // At 640x480 side is 80 and travel 560: the square moves 8 pixels a picture, starts over after
    // 70, and fills rows 320 to 399, above the mark's band that begins at 420.
    const int side = size.height() / 6;
    const int travel = qMax(1, size.width() - side);
    painter.fillRect(int(frameIndex * 8 % travel), size.height() - 2 * side, side, side, Qt::black);
    if (m_options.mark.isValid())
        painter.fillRect(markBand(size), m_options.mark);
    painter.setPen(Qt::black);
    if (!m_options.label.isEmpty()) {
        QFont font(u"sans-serif"_s);
        font.setPixelSize(side * 2 / 3);
        font.setBold(true);
        painter.setFont(font);
        const QRect band(0, size.height() / 2 - 2 * side, size.width(), side);
        painter.fillRect(band.adjusted(0, side / 8, 0, -side / 8), QColor(255, 255, 255, 200));
        painter.drawText(band, Qt::AlignCenter, m_options.label);
    }
    painter.setFont(QFont(u"monospace"_s, side / 3));
    painter.drawText(QRect(0, size.height() / 2 - side, size.width(), side), Qt::AlignCenter,
        QTime::currentTime().toString(u"HH:mm:ss.zzz"_s));
    painter.end();
    TimeCode::draw(image, code);
    return image;
}

void SyntheticSource::addGrain(QImage &image)
{
    // A grain of 20 gives a range of 41, so the remainder less 20 runs from -20 to 20. The qBound
    // below keeps each sum within its byte, or it would spill into the next colour.
    const int range = 2 * qMin(m_options.grain, 255) + 1;
    for (int y = 0; y < image.height(); ++y) {
        auto *pixel = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, ++pixel) {
            quint32 out = 0xff000000;
            for (int shift = 0; shift < 24; shift += 8) {
                m_noise ^= m_noise << 13;
                m_noise ^= m_noise >> 17;
                m_noise ^= m_noise << 5;
                const int value
                    = int((*pixel >> shift) & 0xff) + int(m_noise % quint32(range)) - range / 2;
                out |= quint32(qBound(0, value, 255)) << shift;
            }
            *pixel = out;
        }
    }
}

QRect SyntheticSource::markBand(QSize size)
{
    const int height = size.height() / 8;
    return { 0, size.height() - height, size.width(), height };
}

QAudioFormat SyntheticSource::audioFormat() const
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QAudioBuffer SyntheticSource::tone(qint64 fromSample, qint64 count) const
{
    const QAudioFormat format = audioFormat();
    QByteArray data(count * sizeof(qint16), Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(data.data());
    for (qint64 i = 0; i < count; ++i)
        samples[i]
            = qint16(8000 * std::sin(2 * M_PI * m_options.toneHz * (fromSample + i) / sampleRate));
    return QAudioBuffer(data, format, fromSample * 1'000'000 / sampleRate);
}

void SyntheticSource::tick()
{
    if (m_options.audio) {
        // Sound follows the clock, not the timer, so late ticks leave no gaps.
        const qint64 due = m_clock.elapsed() * sampleRate / 1000 + sampleRate / 20;
        // Sound runs 2205 samples (50 ms) ahead of the clock: a tick at 0 ms sends 2205, and one
        // at 66 ms has 2910 + 2205 = 5115 due and sends the missing 2910.
        if (due > m_samples) {
            Q_EMIT audioSamples(tone(m_samples, due - m_samples));
            m_samples = due;
        }
    }
    if (!m_options.video)
        return;
    // Read once, so that the second drawing over the grain carries the same time as the first.
    const quint32 code = TimeCode::now();
    QImage picture = pattern(m_frames++, code);
    if (m_options.grain > 0) {
        addGrain(picture);
        TimeCode::draw(picture, code); // kept readable
    }
    Q_EMIT videoFrame(picture);
}
