/*
 * Captures the camera and the microphone and passes both on as signals. The session feeds the
 * camera into m_sink, and onFrame() shows each picture in the preview and emits it as an image.
 * Sound is read by readSound() from the device that start() opens, and stop() ends both.
 */
#include "devicesource.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

static constexpr int fallbackFrameRate = 15;

std::optional<QCameraDevice> DeviceSource::chooseCamera(const QList<QCameraDevice> &cameras)
{
    if (cameras.isEmpty())
        return std::nullopt;
    // With cameras A, B and C this gives B; with A alone it gives A.
    return cameras.size() > 1 ? cameras.at(1) : cameras.first();
}

DeviceSource::DeviceSource(const QCameraDevice &camera, QObject *parent)
    : MediaSource(parent)
    , m_camera(camera)
    , m_microphone(QMediaDevices::defaultAudioInput())
{
    m_session.setCamera(&m_camera);
    m_session.setVideoSink(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, &DeviceSource::onFrame);
}

DeviceSource::~DeviceSource()
{
    stop();
}

int DeviceSource::frameRate() const
{
    // A maximum of 29.97 gives 30; an unset format reports 0 and gives the fallback of 15.
    const int rate = qRound(m_camera.cameraFormat().maxFrameRate());
    return rate > 0 ? rate : fallbackFrameRate;
}

QAudioFormat DeviceSource::audioFormat() const
{
    // The device's own rate and channels; samples as 16-bit integers for the encoder.
    QAudioFormat format = m_microphone.preferredFormat();
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

void DeviceSource::start()
{
    m_camera.start();
    if (m_microphone.isNull())
        return;
    m_audio = std::make_unique<QAudioSource>(m_microphone, audioFormat());
    // The returned device belongs to m_audio and must not be used once that is reset, which is why
    // stop() clears m_input too. It is null when the source cannot start.
    m_input = m_audio->start();
    if (m_input)
        connect(m_input, &QIODevice::readyRead, this, &DeviceSource::readSound);
}

void DeviceSource::stop()
{
    m_camera.stop();
    if (m_audio)
        m_audio->stop();
    m_audio.reset();
    m_input = nullptr;
}

void DeviceSource::onFrame(const QVideoFrame &frame)
{
    // The preview pointer turns null by itself when its sink is destroyed, so a closed screen
    // needs no call here.
    if (m_preview)
        m_preview->setVideoFrame(frame);
    const QImage image = frame.toImage();
    if (!image.isNull())
        Q_EMIT videoFrame(image);
}

void DeviceSource::readSound()
{
    const QByteArray data = m_input->readAll();
    // The buffer takes the format of the running source, so the samples are described as they were
    // captured.
    if (!data.isEmpty())
        Q_EMIT audioSamples(QAudioBuffer(data, m_audio->format()));
}
