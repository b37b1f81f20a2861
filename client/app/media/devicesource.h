#pragma once

#include "mediasource.h"

#include <QAudioDevice>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QPointer>
#include <QVideoSink>

#include <memory>
#include <optional>

class QAudioSource;
class QIODevice;

/// The device's camera and default microphone, through Qt Multimedia, at the platform's
/// default settings.
class DeviceSource : public MediaSource {
    Q_OBJECT
public:
    /// The camera at position 1 of the device's list. With a single camera there is none at
    /// position 1: the first one is taken, so that such a device still publishes.
    static std::optional<QCameraDevice> chooseCamera(const QList<QCameraDevice> &cameras);

    explicit DeviceSource(const QCameraDevice &camera, QObject *parent = nullptr);
    ~DeviceSource() override;

    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return !m_microphone.isNull(); }
    int frameRate() const override;
    QAudioFormat audioFormat() const override;
    void start() override;
    void stop() override;

    /// Also shows the camera's pictures in `sink` (the own picture on a duo screen).
    void setPreview(QVideoSink *sink) { m_preview = sink; }

private:
    void onFrame(const QVideoFrame &frame);
    void readSound();

    QCamera m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QPointer<QVideoSink> m_preview;
    QAudioDevice m_microphone;
    std::unique_ptr<QAudioSource> m_audio;
    QIODevice *m_input = nullptr;
};
