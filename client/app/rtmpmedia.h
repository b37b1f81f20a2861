#pragma once

#include "media/syntheticsource.h"
#include "medialink.h"

#include <QAudioBuffer>

#include <memory>
#include <utility>

/// What stands for the device's camera: the camera itself, a synthetic picture and tone
/// (tests, screenshots, machines without a camera), or none at all.
struct CameraChoice {
    enum Kind { Device, Synthetic, None };
    Kind kind = Device;
    SyntheticSource::Options synthetic = {};
};

class Transport;

/// A stream of the real media layer; a played one also hands out its sound.
class RtmpStream : public MediaStream {
    Q_OBJECT
public:
    using MediaStream::MediaStream;

Q_SIGNALS:
    /// The sound of a played stream as it is played (never when its sound is left out).
    void soundReceived(const QAudioBuffer &buffer);
};

/// The real media connections, over RTMP to the media server. Their streams carry the session
/// token of the environment's transport, or of `member` when given (a process that signs in
/// several members, each with a transport of its own).
class RtmpMediaFactory final : public MediaFactory {
public:
    explicit RtmpMediaFactory(CameraChoice camera = {}, std::shared_ptr<Transport> member = {})
        : m_camera(std::move(camera))
        , m_member(std::move(member))
    {
    }
    MediaLink *connection(QObject *parent) override;

private:
    CameraChoice m_camera;
    std::shared_ptr<Transport> m_member;
};
