#pragma once

#include "exifreader.h"
#include "filechooserrequest.h"
#include "photoplatform.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
namespace PhotoProcessing {
struct Decoded;
}

/// Obtains one picture from the camera, the gallery or a file chooser, reads its EXIF tags and,
/// when asked at construction, scales it into a box and turns it upright.
/// Ends each load with complete(), cancel() or error().
class Prise_de_Photo : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool traitement READ traitement CONSTANT)
    Q_PROPERTY(int largeurMaxPhoto READ largeurMaxPhoto WRITE setLargeurMaxPhoto NOTIFY
            largeurMaxPhotoChanged)
    Q_PROPERTY(int hauteurMaxPhoto READ hauteurMaxPhoto WRITE setHauteurMaxPhoto NOTIFY
            hauteurMaxPhotoChanged)
    Q_PROPERTY(bool appliqueOrientationEXIF READ appliqueOrientationEXIF WRITE
            setAppliqueOrientationEXIF NOTIFY appliqueOrientationEXIFChanged)
    Q_PROPERTY(QImage bitmap READ bitmap NOTIFY bitmapChanged)
    Q_PROPERTY(QVariant exif READ exifValue NOTIFY exifChanged)
    Q_PROPERTY(QString errorLog READ errorLog NOTIFY errorLogChanged)
    Q_PROPERTY(FileChooserRequest *fileChooser READ fileChooser CONSTANT)
public:
    /// The caller's own processing; a thrown exception leaves the picture as it was.
    using Traitement = std::function<QImage(const QImage &)>;

    explicit Prise_de_Photo(bool traitement = false, QObject *parent = nullptr);
    ~Prise_de_Photo() override;

    bool traitement() const { return m_traitement; }
    int largeurMaxPhoto() const { return m_largeurMax; }
    void setLargeurMaxPhoto(int largeur);
    int hauteurMaxPhoto() const { return m_hauteurMax; }
    void setHauteurMaxPhoto(int hauteur);
    bool appliqueOrientationEXIF() const { return m_appliqueOrientation; }
    void setAppliqueOrientationEXIF(bool applique);
    const Traitement &traitementPhoto() const { return m_traitementPhoto; }
    void setTraitementPhoto(Traitement traitementPhoto);

    QImage bitmap() const { return m_bitmap; }
    /// None until a picture's first bytes were read; then its tags, possibly none.
    const std::optional<QVariantMap> &exif() const { return m_exif; }
    QVariant exifValue() const { return m_exif ? QVariant(*m_exif) : QVariant(); }
    QString errorLog() const { return m_errorLog; }
    FileChooserRequest *fileChooser() const { return m_fileChooser; }

    /// Platform pieces (PhotoSources::equip sets those of this device); where one is missing
    /// the desktop fallback runs. Not owned.
    void setCameraApp(CameraApp *cameraApp);
    void setGalleryPicker(GalleryPicker *picker);
    void setWebcam(Webcam *webcam);
    void setGallerySaver(GallerySaver *saver) { m_gallerySaver = saver; }

    Q_INVOKABLE void fromAPN();
    /// The display, when given, sizes the gallery's picker to a third of it.
    Q_INVOKABLE void fromGalery(const QRect &display = QRect());
    Q_INVOKABLE void saveToGalery(const QImage &picture);

Q_SIGNALS:
    void complete();
    void cancel();
    void error();

    void largeurMaxPhotoChanged();
    void hauteurMaxPhotoChanged();
    void appliqueOrientationEXIFChanged();
    void bitmapChanged();
    void exifChanged();
    void errorLogChanged();

private:
    void clearPicture();
    void setBitmap(const QImage &bitmap);
    void setExif(const std::optional<QVariantMap> &exif);
    void warnIgnoredBox(const char *unused, const char *ignored) const;

    void readFile(const QString &path);
    void readMedia(MediaItem *item);
    void collectStream();
    void loadMedia();
    void fail(int code, const QString &text);
    void deliver(const PhotoProcessing::Decoded &decoded);
    PhotoProcessing::Decoded decode(QIODevice *device) const;
    QImage process(const PhotoProcessing::Decoded &decoded) const;
    QImage processWithFunction(const QImage &picture) const;
    void onWebcamFrame();

    const bool m_traitement;
    int m_largeurMax = 600;
    int m_hauteurMax = 600;
    bool m_appliqueOrientation = true;
    Traitement m_traitementPhoto;
    QImage m_bitmap;
    std::optional<QVariantMap> m_exif;
    QString m_errorLog;

    FileChooserRequest *m_fileChooser;
    QPointer<CameraApp> m_cameraApp;
    QPointer<GalleryPicker> m_galleryPicker;
    QPointer<Webcam> m_webcam;
    GallerySaver *m_gallerySaver = nullptr;

    std::unique_ptr<MediaItem> m_mediaItem;
    std::unique_ptr<QIODevice> m_reading;
    QByteArray m_exifBuffer;
    bool m_collecting = false;
    int m_frameCount = 0;
};
