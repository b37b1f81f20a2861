#include "picturepairing.h"

#include <utility>

namespace {
// A picture waits no longer than about one picture of a 15 frames/s stream: a late leader
// delays it that much at most.
constexpr int holdLimitMs = 70;
// A leader without a picture for this long has stopped: pictures no longer wait for it.
constexpr int leaderQuietMs = 250;
} // namespace

PicturePairing::PicturePairing(QVideoSink *output, QObject *parent)
    : QObject(parent)
    , m_output(output)
{
    m_holdLimit.setSingleShot(true);
    m_holdLimit.setInterval(holdLimitMs);
    connect(&m_holdLimit, &QTimer::timeout, this, [this] { deliver(std::exchange(m_held, {})); });
    connect(&m_input, &QVideoSink::videoFrameChanged, this, &PicturePairing::take);
}

void PicturePairing::follow(QVideoSink *leader)
{
    if (m_leader)
        disconnect(m_leader, nullptr, this, nullptr);
    m_leader = leader;
    m_leaderPicture.invalidate();
    if (leader)
        connect(leader, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            if (!frame.isValid()) {
                m_leaderPicture.invalidate();
                return;
            }
            m_leaderPicture.start();
            if (m_held.isValid())
                deliver(std::exchange(m_held, {}));
        });
}

bool PicturePairing::leaderPlays() const
{
    return m_leader && m_leaderPicture.isValid() && !m_leaderPicture.hasExpired(leaderQuietMs);
}

void PicturePairing::take(const QVideoFrame &frame)
{
    // An empty frame takes the picture away at once.
    if (frame.isValid() && leaderPlays()) {
        m_held = frame;
        if (!m_holdLimit.isActive())
            m_holdLimit.start();
        return;
    }
    deliver(frame);
}

void PicturePairing::deliver(const QVideoFrame &frame)
{
    m_held = {};
    m_holdLimit.stop();
    if (m_output)
        m_output->setVideoFrame(frame);
}
