#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSize>

class MediaStream;

/// A screen area that shows one stream's video (the own camera, the partner, a room slot).
/// The view hands it its video output's sink and size; it shows a picture only while the
/// stream's pictures come, and a notice otherwise, never a frozen last picture.
class VideoArea : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a screen")
    /// The view's VideoOutput.videoSink.
    Q_PROPERTY(QObject *sink READ sink WRITE setSink NOTIFY sinkChanged)
    /// The area's width and height, as laid out.
    Q_PROPERTY(QSize size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool picture READ hasPicture NOTIFY pictureChanged)
    /// What the area says while it shows no picture.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    using QObject::QObject;

    /// The view's QVideoSink; the media layer takes it as such.
    QObject *sink() const { return m_sink; }
    void setSink(QObject *sink);
    /// The laid-out size, or a small default before the view has laid the area out.
    QSize size() const;
    void setSize(QSize size);
    bool hasPicture() const;
    QString notice() const { return m_notice; }
    void setNotice(const QString &notice);

    MediaStream *stream() const { return m_stream; }
    bool hasStream() const { return m_stream; }
    /// Takes the stream whose video the area shows (null: nothing to show).
    void show(MediaStream *stream);
    /// Removes the video from the area, then closes its stream.
    void clear();

Q_SIGNALS:
    void sinkChanged();
    void sizeChanged();
    void pictureChanged();
    void noticeChanged();
    void streamChanged();

private:
    QPointer<QObject> m_sink;
    QSize m_size;
    QPointer<MediaStream> m_stream;
    QString m_notice;
};
