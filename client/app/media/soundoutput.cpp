/*
 * Writes sound buffers straight into an audio sink's device, opening a new sink whenever the
 * buffers' format changes.
 */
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
    // The output is looked for once per sound format, not for every buffer.
    if (m_format != buffer.format()) {
        stop();
        // Stored before the checks below, so that a format the output refuses is not looked up
        // again for each buffer.
        m_format = buffer.format();
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        if (output.isNull() || !output.isFormatSupported(m_format))
            return;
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
    // The device belonged to the sink and went with it.
    m_device = nullptr;
}
