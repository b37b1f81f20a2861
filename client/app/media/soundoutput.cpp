#include "soundoutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

SoundOutput::~SoundOutput()
{
    stop();
}

void SoundOutput::play(const QAudioBuffer &buffer)
{
    if (!m_sink || m_format != buffer.format()) {
        stop();
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull() || !output.isFormatSupported(buffer.format()))
            return;
        m_format = buffer.format();
        m_sink = std::make_unique<QAudioSink>(output, m_format);
        m_device = m_sink->start();
    }
    if (m_device)
        m_device->write(buffer.constData<char>(), buffer.byteCount());
}

void SoundOutput::stop()
{
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_device = nullptr;
}
