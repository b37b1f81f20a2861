#pragma once

#include "photoplatform.h"

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

/// The default camera device through Qt Multimedia; frames go to a sink that is never shown.
class QtWebcam : public Webcam {
    Q_OBJECT
public:
    using Webcam::Webcam;
    ~QtWebcam() override;

    bool isAvailable() const override;
    void start(const QSize &resolution, int framesPerSecond) override;
    QSize resolution() const override;
    QImage currentFrame() const override;
    void stop() override;

private:
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
};
