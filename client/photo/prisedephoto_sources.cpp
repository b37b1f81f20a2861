// The picture sources and the steps that read what they hand back.
#include "filechooserrequest.h"
#include "photolog.h"
#include "photoprocessing.h"
#include "prisedephoto.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kExifBytes = 65536;
constexpr int kWebcamFrame = 20;

// The EXIF bytes of a reading opened at once: its first 64 KiB, none when it is shorter.
QByteArray readExifBytes(QIODevice *device)
{
    // A null device counts as no bytes, for which parse() gives no record rather than an empty
    // one.
    QByteArray bytes = device ? device->read(kExifBytes) : QByteArray();
    if (bytes.size() < kExifBytes)
        bytes.clear();
    return bytes;
}

} // namespace

void Prise_de_Photo::setCameraApp(CameraApp *cameraApp)
{
    // The QPointer turns null if the application object is destroyed, and fromAPN() then goes on
    // to the webcam.
    m_cameraApp = cameraApp;
    connect(cameraApp, &PictureSource::picked, this, &Prise_de_Photo::readMedia);
    connect(cameraApp, &PictureSource::cancelled, this, &Prise_de_Photo::cancel);
}

void Prise_de_Photo::setGalleryPicker(GalleryPicker *picker)
{
    m_galleryPicker = picker;
    connect(picker, &PictureSource::picked, this, &Prise_de_Photo::readMedia);
    connect(picker, &PictureSource::cancelled, this, &Prise_de_Photo::cancel);
}

void Prise_de_Photo::setWebcam(Webcam *webcam)
{
    m_webcam = webcam;
}

void Prise_de_Photo::fromAPN()
{
    // Cleared before the source starts, so a cancelled capture does not leave the previous picture
    // and tags in place.
    clearPicture();
    if (m_cameraApp) {
        m_cameraApp->capture();
        return;
    }
    qCDebug(lcPhoto) << "Votre appareil ne supporte pas l'APN";
    Webcam *camera = m_webcam;
    if (!camera || !camera->isAvailable()) {
        qCDebug(lcPhoto) << "Votre appareil ne dispose pas non plus de webcam...";
        return;
    }
    qCDebug(lcPhoto) << "Capture à partir de la webcam...";
    m_frameCount = 0;
    // Connected before start(), so no frame goes uncounted. The unique connection keeps a second
    // call during a capture from counting each frame twice.
    connect(
        camera, &Webcam::frameArrived, this, &Prise_de_Photo::onWebcamFrame, Qt::UniqueConnection);
    camera->start(QSize(640, 480), 15);
}

void Prise_de_Photo::onWebcamFrame()
{
    // Frames 1 to 19 are counted without being read; the 20th is the one captured.
    if (++m_frameCount < kWebcamFrame)
        return;
    qCDebug(lcPhoto).noquote() << u"CAPTURE DE LA %1ème FRAME !!!!"_s.arg(m_frameCount);
    // Disconnected first, so that further frames cannot start a second capture.
    disconnect(m_webcam, &Webcam::frameArrived, this, &Prise_de_Photo::onWebcamFrame);
    const QImage frame = m_webcam->currentFrame();
    // The frame is drawn unscaled from the top left corner: a smaller one leaves black around it,
    // a larger one is cut.
    const QSize size = m_webcam->resolution().isValid() ? m_webcam->resolution() : frame.size();
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // The temporary painter is destroyed at the end of this statement, so painting has ended
    // before the picture is shared.
    QPainter(&picture).drawImage(0, 0, frame);
    // Released before the event, whose handler may start another capture or drop the taker.
    m_webcam->stop();
    m_frameCount = 0;
    // Set directly instead of through deliver(), so neither the box nor the caller's function
    // applies to webcam pictures.
    setBitmap(picture);
    Q_EMIT complete();
}

void Prise_de_Photo::fromGalery(const QRect &display)
{
    clearPicture();
    if (m_galleryPicker) {
        const QRect anchor = display.isEmpty() ? QRect() : QRect(display.topLeft(), display.size());
        // Division of a QSize rounds: a 1000x500 display gives a 333x167 picker.
        const QSize pickerSize = anchor.isEmpty() ? QSize() : display.size() / 3;
        qCDebug(lcPhoto) << "Browse...";
        m_galleryPicker->browse(anchor, pickerSize);
        return;
    }
    m_fileChooser->open(FileChooserRequest::startFolderIn(QDir::homePath()));
}

void Prise_de_Photo::readFile(const QString &path)
{
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly)) {
        head = readExifBytes(&file);
        // Closed and opened again below, so that decoding starts from the first byte.
        file.close();
    }
    // Has to come before decode(), which takes the rotation from these tags. If the file did not
    // open, head is empty and the record is reset to none.
    setExif(ExifReader::parse(head));
    // A file that cannot be decoded is reported like any other failed load, so the caller
    // is not left waiting for an answer.
    if (!file.open(QIODevice::ReadOnly))
        return fail(QImageReader::FileNotFoundError, file.errorString());
    const PhotoProcessing::Decoded decoded = decode(&file);
    if (decoded.image.isNull())
        return fail(decoded.error, decoded.errorText);
    deliver(decoded);
}

void Prise_de_Photo::readMedia(MediaItem *item)
{
    // Detached from its parent before m_mediaItem takes it, otherwise both would delete it.
    item->setParent(nullptr);
    // The old reading goes before the item it was opened from, which the next line destroys.
    m_reading.reset();
    m_mediaItem.reset(item);
    const bool stream = item->isStream();
    qCDebug(lcPhoto) << "Photo lue en flux :" << stream;
    // This first reading serves only the tags; loadMedia() opens the item again for the pixels.
    m_reading = item->open();
    if (stream && m_reading) {
        m_exifBuffer.clear();
        m_collecting = true;
        connect(m_reading.get(), &QIODevice::readyRead, this, &Prise_de_Photo::collectStream);
        connect(m_reading.get(), &QIODevice::readChannelFinished, this, &Prise_de_Photo::loadMedia);
        // Bytes that arrived before the connections were made may not be announced again, so they
        // are fetched now.
        collectStream();
        return;
    }
    setExif(ExifReader::parse(readExifBytes(m_reading.get())));
    loadMedia();
}

// The tags are read as soon as 64 KiB have arrived; the rest of the stream is only drained.
void Prise_de_Photo::collectStream()
{
    // Read before the test on purpose: once the tags are done, the chunks still have to be taken
    // out of the device, then dropped.
    const QByteArray chunk = m_reading->readAll();
    if (!m_collecting)
        return;
    m_exifBuffer += chunk;
    // Two chunks of 40000 bytes reach 80000, and the first 65536 are parsed. A stream that ends
    // below the limit never gets here, and the tags stay as they were.
    if (m_exifBuffer.size() >= kExifBytes) {
        m_collecting = false;
        setExif(ExifReader::parse(m_exifBuffer.left(kExifBytes)));
        m_exifBuffer.clear();
    }
}

void Prise_de_Photo::loadMedia()
{
    // Reached directly from readMedia(), or through readChannelFinished for a stream. m_reading is
    // null when the first opening failed; the second one below then decides the outcome.
    if (m_reading) {
        // Cuts the old reading off at once, since it lives on until the event loop deletes it and
        // its signals could disturb the next load.
        disconnect(m_reading.get(), nullptr, this, nullptr);
        // This may run inside the reading's own signal.
        m_reading.release()->deleteLater();
    }
    m_collecting = false;
    m_exifBuffer.clear();
    // Moved into a local, so a handler of complete() or error() can start another load without
    // destroying the item in use here. The device, declared after it, is destroyed before it.
    const std::unique_ptr<MediaItem> item = std::move(m_mediaItem);
    const std::unique_ptr<QIODevice> device = item->open();
    if (!device)
        return fail(QImageReader::DeviceError, u"Unable to open the picture"_s);
    const PhotoProcessing::Decoded decoded = decode(device.get());
    if (decoded.image.isNull())
        return fail(decoded.error, decoded.errorText);
    deliver(decoded);
}
