/*
 * Reports what a screen's video areas show and play as JSON values. Hosting a screen attaches a
 * probe to each area found before the screen starts, so the probe's sink and its stream connection
 * are in place when pictures and sound arrive. Frames and sound buffers are stored as they come,
 * and state() works out colour, age and tone from the last ones when asked.
 */
#include "memberprobe.h"

#include "app/media/syntheticsource.h"
#include "app/media/timecode.h"
#include "app/medialink.h"
#include "app/rtmpmedia.h"
#include "app/screen.h"
#include "app/screenstack.h"
#include "app/videoarea.h"

using namespace Qt::StringLiterals;

namespace {

/// The tone's frequency from the sign changes of one buffer of 16-bit samples.
double frequency(const QAudioBuffer &buffer)
{
    // Fewer than two samples hold no pair to compare, and the count is a divisor below.
    if (!buffer.isValid() || buffer.sampleCount() < 2)
        return 0;
    const auto *samples = buffer.constData<qint16>();
    int changes = 0;
    for (qsizetype i = 1; i < buffer.sampleCount(); ++i)
        changes += (samples[i - 1] < 0) != (samples[i] < 0);
    // A full wave changes sign twice: 100 changes in 4800 mono samples at 48000 Hz give 50 waves
    // in 0.1 s, so 500.
    return changes / 2.0 * buffer.format().sampleRate() / double(buffer.sampleCount());
}

} // namespace

AreaProbe::AreaProbe(VideoArea *area)
    : m_area(area)
{
    area->setSink(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
        // An invalid frame leaves the last picture in place, so mark and age can outlive
        // hasPicture().
        if (!frame.isValid())
            return;
        m_last = frame;
        ++m_frames;
    });
    connect(area, &VideoArea::streamChanged, this, &AreaProbe::follow);
}

void AreaProbe::follow()
{
    if (!m_area || !m_area->stream())
        return;
    // A stream kept across connections plays each one's sound through its carrier.
    MediaStream *held = m_area->stream();
    connect(held, &MediaStream::carrierChanged, this, [this, held] { hear(held->carrier()); });
    hear(held->carrier());
}

void AreaProbe::hear(MediaStream *carrier)
{
    auto *stream = qobject_cast<RtmpStream *>(carrier);
    if (!stream)
        return;
    connect(stream, &RtmpStream::soundReceived, this, [this](const QAudioBuffer &b) {
        m_sound = b;
        ++m_sounds;
    });
}

QJsonObject AreaProbe::state() const
{
    QJsonObject out { { u"picture"_s, m_area && m_area->hasPicture() },
        { u"notice"_s, m_area ? m_area->notice() : QString() }, { u"frames"_s, m_frames },
        { u"sounds"_s, m_sounds }, { u"hz"_s, qRound(frequency(m_sound)) } };
    const QImage picture = m_last.toImage();
    if (!picture.isNull()) {
        out[u"mark"_s]
            = picture.pixelColor(SyntheticSource::markBand(picture.size()).center()).name();
        // Without a readable time code the age key is left out.
        if (const auto code = TimeCode::read(picture))
            out[u"age"_s] = TimeCode::elapsed(*code, TimeCode::now());
    }
    return out;
}

ScreenHost::~ScreenHost() = default;

void ScreenHost::host()
{
    if (screen)
        screen.release()->deleteLater();
    probes.clear();
    screen.reset(m_make(ScreenStack::instance().currentKind()));
    if (!screen)
        return;
    for (const char *name : { "uiC", "uiD" })
        if (auto *area = screen->property(name).value<VideoArea *>())
            probes[QString::fromLatin1(name)] = std::make_unique<AreaProbe>(area);
    // The probes must be attached by now: they learn of a stream through streamChanged and do not
    // look for one already set.
    screen->start(ScreenStack::instance().currentData());
}

void ScreenHost::clear()
{
    probes.clear();
    screen.reset();
}
