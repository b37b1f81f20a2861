#pragma once

#include "media/syntheticsource.h"
#include "medialink.h"

/// What stands for the device's camera: the camera itself, a synthetic picture and tone
/// (tests, screenshots, machines without a camera), or none at all.
struct CameraChoice {
    enum Kind { Device, Synthetic, None };
    Kind kind = Device;
    SyntheticSource::Options synthetic = {};
};

/// The real media connections, over RTMP to the media server.
class RtmpMediaFactory final : public MediaFactory {
public:
    explicit RtmpMediaFactory(CameraChoice camera = {})
        : m_camera(camera)
    {
    }
    MediaLink *connection(QObject *parent) override;

private:
    CameraChoice m_camera;
};
