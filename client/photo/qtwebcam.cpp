/*
 * Drives the system's default camera through a capture session whose frames go to a video sink,
 * and serves them as images. start() replaces any running capture, builds the camera, session and
 * sink, and relays the sink's frame signal as frameArrived; a receiver can then call
 * currentFrame() to convert the latest frame. The three pointers are set together by start() and
 * cleared together by stop(), so null means no capture.
 */
#include "qtwebcam.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstdlib>

namespace {

// Closest resolution first, then the frame rate range nearest the one asked for.
QCameraFormat closestFormat(const QCameraDevice &device, const QSize &size, int fps)
{
    const auto formats = device.videoFormats();
    const auto cost = [&](const QCameraFormat &f) {
        const QSize r = f.resolution();
        const float rate = std::clamp(float(fps), f.minFrameRate(), f.maxFrameRate());
        // The factor 1000 makes the pixel count outweigh the rate. Asked for 640x480 at 30, a
        // 640x480 format limited to 15 costs 15, while 1280x720 at 30 costs 614400 * 1000.
        return std::abs(r.width() * r.height() - size.width() * size.height()) * 1000.0
            + std::abs(rate - fps);
    };
    const auto best = std::min_element(formats.begin(), formats.end(),
        [&](const QCameraFormat &a, const QCameraFormat &b) { return cost(a) < cost(b); });
    return best == formats.end() ? QCameraFormat() : *best;
}

} // namespace

QtWebcam::~QtWebcam()
{
    stop();
}

bool QtWebcam::isAvailable() const
{
    return !QMediaDevices::defaultVideoInput().isNull();
}

void QtWebcam::start(const QSize &resolution, int framesPerSecond)
{
    stop();
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    m_camera = new QCamera(device, this);
    const QCameraFormat format = closestFormat(device, resolution, framesPerSecond);
    // A device that lists no formats yields a null one, and the camera then keeps its own default.
    if (!format.isNull())
        m_camera->setCameraFormat(format);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &Webcam::frameArrived);
    m_camera->start();
}

QSize QtWebcam::resolution() const
{
    return m_camera ? m_camera->cameraFormat().resolution() : QSize();
}

QImage QtWebcam::currentFrame() const
{
    return m_sink ? m_sink->videoFrame().toImage() : QImage();
}

void QtWebcam::stop()
{
    if (m_camera)
        m_camera->stop();
    // The sink is deleted later, so without this it could still relay frames after stop().
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    // Released later: stop() may run inside the sink's own frame signal.
    for (QObject *o : std::initializer_list<QObject *> { m_sink, m_session, m_camera }) {
        if (o)
            o->deleteLater();
    }
    m_camera = nullptr;
    m_session = nullptr;
    m_sink = nullptr;
}
