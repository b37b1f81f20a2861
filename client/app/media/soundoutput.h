#pragma once

#include <QAudioBuffer>
#include <QAudioSink>
#include <QObject>

#include <memory>

class QIODevice;

/// Plays received sound on the default output, when the device has one.
class SoundOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SoundOutput() override;

    void play(const QAudioBuffer &buffer);
    void stop();

private:
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_device = nullptr;
    QAudioFormat m_format;
};
