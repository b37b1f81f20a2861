#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QIODevice;

/// The device's handle on a picture taken or chosen: it can be read more than once.
class MediaItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    /// Whether the bytes arrive over time (readyRead, then readChannelFinished).
    virtual bool isStream() const = 0;
    /// A fresh, opened reading of the picture's bytes; null when it cannot be opened.
    virtual std::unique_ptr<QIODevice> open() = 0;
};

/// A picture that lives in a local file, read at once.
class FileMediaItem : public MediaItem {
    Q_OBJECT
public:
    explicit FileMediaItem(const QString &path, QObject *parent = nullptr);
    bool isStream() const override { return false; }
    std::unique_ptr<QIODevice> open() override;

private:
    QString m_path;
};

/// A system screen that hands back one picture: the camera application or the gallery picker.
/// The receiver of picked() takes ownership of the item.
class PictureSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void picked(MediaItem *item);
    void cancelled();
};

/// The platform's camera application, for one still image.
class CameraApp : public PictureSource {
    Q_OBJECT
public:
    using PictureSource::PictureSource;
    virtual void capture() = 0;
};

/// The platform's gallery picker. An empty anchor means no display was given.
class GalleryPicker : public PictureSource {
    Q_OBJECT
public:
    using PictureSource::PictureSource;
    virtual void browse(const QRect &anchor, const QSize &pickerSize) = 0;
};

/// A camera device whose frames are read directly, for devices without a camera application.
/// Frames are only announced; the one wanted is then read, so the others cost no conversion.
class Webcam : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    /// Starts delivering frames, in the format closest to the one asked for.
    virtual void start(const QSize &resolution, int framesPerSecond) = 0;
    /// The size of the frames the running camera delivers.
    virtual QSize resolution() const = 0;
    /// The frame last announced, as a picture.
    virtual QImage currentFrame() const = 0;
    /// Stops the camera and releases what start() acquired.
    virtual void stop() = 0;

Q_SIGNALS:
    void frameArrived();
};

/// Adds pictures to the device's gallery, where the platform allows it.
class GallerySaver {
public:
    virtual ~GallerySaver() = default;
    virtual void save(const QImage &picture) = 0;
};
