// The photo taker's platform sources: gallery picker, camera application, webcam, gallery.
#include "filechooserrequest.h"
#include "photofixtures.h"
#include "photosources.h"
#include "prisedephoto.h"

#include <QBuffer>
#include <QCameraDevice>
#include <QImageReader>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// Bytes that arrive when the test pushes them, like a picture read over a platform stream.
class PushedDevice : public QIODevice {
public:
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so m_pending alone
    // holds what is left. bytesAvailable() relies on that, as it does not add the base class's
    // count.
    PushedDevice() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_pending.size(); }
    void push(const QByteArray &bytes)
    {
        // The bytes go in before the signal, since a directly connected reader reads while
        // readyRead is being emitted.
        m_pending += bytes;
        Q_EMIT readyRead();
    }
    // The end is announced by its own signal, because an empty m_pending just means that no bytes
    // are there yet.
    void finish() { Q_EMIT readChannelFinished(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // With nothing pending this returns 0, which for a sequential device means no data for
        // now; -1 would mean the end or an error.
        const qint64 n = std::min<qint64>(maxSize, m_pending.size());
        std::memcpy(data, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_pending;
};

// A picture whose first reading is a stream; later readings hold every byte, as a platform
// keeps what it has streamed.
class StreamItem : public MediaItem {
public:
    explicit StreamItem(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    bool isStream() const override { return true; }
    std::unique_ptr<QIODevice> open() override
    {
        // m_stream doubles as the mark that the stream was handed out, so the second and later
        // calls take the other branch.
        if (!m_stream) {
            auto stream = std::make_unique<PushedDevice>();
            // The pointer is noted before ownership passes to the caller. It is not reset when the
            // caller destroys the device, so use stream() just while the load is still reading.
            m_stream = stream.get();
            return stream;
        }
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(m_bytes);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    PushedDevice *stream() const { return m_stream; }

private:
    QByteArray m_bytes;
    PushedDevice *m_stream = nullptr;
};

class FakePicker : public GalleryPicker {
public:
    void browse(const QRect &anchor, const QSize &size) override
    {
        ++browsed;
        lastAnchor = anchor;
        lastSize = size;
    }
    int browsed = 0;
    QRect lastAnchor;
    QSize lastSize;
};

class FakeCameraApp : public CameraApp {
public:
    void capture() override { ++captures; }
    int captures = 0;
};

class FakeWebcam : public Webcam {
public:
    bool isAvailable() const override { return available; }
    void start(const QSize &size, int fps) override
    {
        ++starts;
        asked = size;
        askedFps = fps;
    }
    // Larger than the 320x240 frames the webcam test sends, which lets it see whether the picture
    // takes its size from here or from the frame.
    QSize resolution() const override { return QSize(640, 480); }
    void stop() override { ++stops; }
    QImage currentFrame() const override { return m_frame; }
    // The frame is set before the signals, so a slot that calls currentFrame() finds it. The
    // emissions share one picture and follow one another within this call.
    void sendFrames(int count, const QSize &size)
    {
        m_frame = QImage(size, QImage::Format_RGB32);
        m_frame.fill(Qt::red);
        for (int i = 0; i < count; ++i)
            Q_EMIT frameArrived();
    }
    QImage m_frame;
    bool available = true;
    int starts = 0;
    int stops = 0;
    QSize asked;
    int askedFps = 0;
};

class FakeSaver : public GallerySaver {
public:
    void save(const QImage &picture) override { saved.append(picture); }
    QList<QImage> saved;
};

// The default size lies above 65536 bytes, so the tags are read; a caller that passes less gets a
// photo whose tags are ignored.
QByteArray photo(int orientation, int size = 70000)
{
    return padded(
        jpegWithExif(markedPicture(900, 600), exifBlock({ { Dir::Primary, orientation } })), size);
}

} // namespace

class TestPriseDePhotoSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void galleryPickerSizing_data();
    void galleryPickerSizing();
    void streamParsedAsSoonAs64KiB();
    void shortStreamHasNoTags();
    void mediaReadAtOnce_data();
    void mediaReadAtOnce();
    void mediaLoadError_data();
    void mediaLoadError();
    void sourcesCancel();
    void cameraApplication();
    void webcamTwentiethFrame();
    void noCameraAtAll();
    void defaultWebcamOnThisMachine();
    void saveToGallery();
};

void TestPriseDePhotoSources::galleryPickerSizing_data()
{
    QTest::addColumn<QRect>("display");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("size");
    // The browser gets the whole display as its anchor and a third of each side as its size: 900 /
    // 3 = 300, 600 / 3 = 200.
    QTest::newRow("display") << QRect(10, 20, 900, 600) << QRect(10, 20, 900, 600)
                             << QSize(300, 200);
    QTest::newRow("thirds truncated")
        << QRect(0, 0, 1080, 1920) << QRect(0, 0, 1080, 1920) << QSize(360, 640);
    // A null rectangle has to give an invalid size, -1 by -1, and not the 0x0 a plain division
    // would produce.
    QTest::newRow("no display") << QRect() << QRect() << QSize();
}

void TestPriseDePhotoSources::galleryPickerSizing()
{
    QFETCH(QRect, display);
    QFETCH(QRect, anchor);
    QFETCH(QSize, size);
    // The taker is given a plain pointer, so the picker is declared first and outlives it.
    FakePicker picker;
    Prise_de_Photo taker(true);
    taker.setGalleryPicker(&picker);
    QSignalSpy chooser(taker.fileChooser(), &FileChooserRequest::requested);
    LogCapture logs;
    taker.fromGalery(display);
    QCOMPARE(picker.browsed, 1);
    QCOMPARE(picker.lastAnchor, anchor);
    QCOMPARE(picker.lastSize, size);
    // With a picker set, the file chooser must not be asked as well.
    QCOMPARE(chooser.size(), 0);
    QCOMPARE(logs.messages(), QStringList { u"Browse..."_s });
}

void TestPriseDePhotoSources::streamParsedAsSoonAs64KiB()
{
    const QByteArray bytes = photo(6, 150000);
    FakePicker picker;
    const auto owned = uploadTaker();
    Prise_de_Photo &taker = *owned;
    taker.setGalleryPicker(&picker);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    LogCapture logs;
    taker.fromGalery();
    // The test never deletes the item but goes on using it after picked(), so the receiver has to
    // keep it alive until the stream is done.
    auto *item = new StreamItem(bytes);
    Q_EMIT picker.picked(item);
    // Non-null once the taker has opened the item while handling the signal; the pushes below need
    // that.
    QVERIFY(item->stream());

    item->stream()->push(bytes.left(40000));
    QCOMPARE(taker.exif(), std::nullopt);
    // 40000 + 30000 = 70000 bytes pass the 65536 limit, so the tags must be there at once, without
    // waiting for the end.
    item->stream()->push(bytes.mid(40000, 30000));
    QCOMPARE(taker.exif()->value(u"Orientation"_s), QVariant(-90));
    QCOMPARE(complete.size(), 0); // the rest of the stream is still to come
    item->stream()->push(bytes.mid(70000));
    item->stream()->finish();

    QCOMPARE(complete.size(), 1);
    QCOMPARE(taker.bitmap().size(), QSize(200, 300));
    QCOMPARE(markedCorner(taker.bitmap()), Corner::TopRight);
    QVERIFY(logs.messages().contains(u"Photo lue en flux : true"_s));
}

void TestPriseDePhotoSources::shortStreamHasNoTags()
{
    const QByteArray bytes = photo(6, 30000);
    FakePicker picker;
    Prise_de_Photo taker(true);
    taker.setGalleryPicker(&picker);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    taker.fromGalery();
    auto *item = new StreamItem(bytes);
    Q_EMIT picker.picked(item);
    // The whole file is there, EXIF block included, but 30000 bytes stay under 65536, so the tags
    // are not read. The picture is then fitted unturned into the default 600 box: 900 * 2 / 3 =
    // 600, 600 * 2 / 3 = 400.
    item->stream()->push(bytes);
    item->stream()->finish();
    QCOMPARE(complete.size(), 1);
    QCOMPARE(taker.exif(), std::nullopt);
    QCOMPARE(taker.bitmap().size(), QSize(600, 400));
    QCOMPARE(markedCorner(taker.bitmap()), Corner::TopLeft);
}

void TestPriseDePhotoSources::mediaReadAtOnce_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<Corner>("corner");
    // Orientation 8 turns counter-clockwise, so the mark ends at bottom left. In the short file
    // the tag goes unread and the picture stays upright.
    QTest::newRow("photo") << 70000 << QSize(200, 300) << Corner::BottomLeft;
    QTest::newRow("shorter than 64 KiB") << 30000 << QSize(300, 200) << Corner::TopLeft;
}

void TestPriseDePhotoSources::mediaReadAtOnce()
{
    QFETCH(int, fileSize);
    QFETCH(QSize, expected);
    QFETCH(Corner, corner);
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), u"media.jpg"_s, photo(8, fileSize));
    FakePicker picker;
    const auto owned = uploadTaker();
    Prise_de_Photo &taker = *owned;
    taker.setGalleryPicker(&picker);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    LogCapture logs;
    taker.fromGalery();
    Q_EMIT picker.picked(new FileMediaItem(path));
    QCOMPARE(complete.size(), 1);
    QCOMPARE(taker.bitmap().size(), expected);
    QCOMPARE(markedCorner(taker.bitmap()), corner);
    QVERIFY(logs.messages().contains(u"Photo lue en flux : false"_s));
}

void TestPriseDePhotoSources::mediaLoadError_data()
{
    QTest::addColumn<bool>("stream");
    QTest::newRow("read at once") << false;
    QTest::newRow("stream") << true;
}

void TestPriseDePhotoSources::mediaLoadError()
{
    QFETCH(bool, stream);
    QByteArray junk(90000, 'j');
    // A plain QImageReader fails on the same bytes first, and its code and text become the
    // expected log. The test then holds whatever wording Qt uses.
    QBuffer probe(&junk);
    QImageReader reader(&probe);
    QVERIFY(reader.read().isNull());
    const QString expected
        = u"erreur n°%1\n%2"_s.arg(int(reader.error())).arg(reader.errorString());

    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), u"junk.jpg"_s, junk);
    FakePicker picker;
    Prise_de_Photo taker(true);
    taker.setGalleryPicker(&picker);
    QSignalSpy error(&taker, &Prise_de_Photo::error);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    LogCapture logs;
    taker.fromGalery();
    if (stream) {
        auto *item = new StreamItem(junk);
        Q_EMIT picker.picked(item);
        item->stream()->push(junk);
        item->stream()->finish();
    } else {
        Q_EMIT picker.picked(new FileMediaItem(path));
    }
    QCOMPARE(error.size(), 1);
    QCOMPARE(complete.size(), 0);
    QCOMPARE(taker.errorLog(), expected);
    QCOMPARE(taker.exif(), QVariantMap()); // 64 KiB were read, no Exif block in them
    QCOMPARE(logs.messages(QtWarningMsg), QStringList { u"ERREUR PRISE DE PHOTO"_s });
}

void TestPriseDePhotoSources::sourcesCancel()
{
    FakePicker picker;
    FakeCameraApp camera;
    Prise_de_Photo taker(true);
    taker.setGalleryPicker(&picker);
    taker.setCameraApp(&camera);
    QSignalSpy cancel(&taker, &Prise_de_Photo::cancel);
    // Each source gets its own request, answered by one cancel, hence two in all.
    taker.fromGalery();
    Q_EMIT picker.cancelled();
    taker.fromAPN();
    Q_EMIT camera.cancelled();
    QCOMPARE(cancel.size(), 2);
    QVERIFY(taker.bitmap().isNull());
    QVERIFY(taker.errorLog().isEmpty());
}

void TestPriseDePhotoSources::cameraApplication()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir.path(), u"shot.jpg"_s, photo(3));
    FakeCameraApp camera;
    FakeWebcam webcam;
    const auto owned = uploadTaker();
    Prise_de_Photo &taker = *owned;
    // Both are set, and the camera application must win: the webcam is not started.
    taker.setCameraApp(&camera);
    taker.setWebcam(&webcam);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    LogCapture logs;
    taker.fromAPN();
    QCOMPARE(camera.captures, 1);
    QCOMPARE(webcam.starts, 0);
    Q_EMIT camera.picked(new FileMediaItem(path));
    QCOMPARE(complete.size(), 1);
    QCOMPARE(taker.bitmap().size(), QSize(300, 200));
    QCOMPARE(markedCorner(taker.bitmap()), Corner::BottomRight);
    QVERIFY(!logs.messages().contains(u"Votre appareil ne supporte pas l'APN"_s));
}

void TestPriseDePhotoSources::webcamTwentiethFrame()
{
    FakeWebcam webcam;
    // Processing is on, yet a webcam picture is delivered as captured.
    const auto owned = uploadTaker();
    Prise_de_Photo &taker = *owned;
    taker.setWebcam(&webcam);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    LogCapture logs;
    taker.fromAPN();
    QCOMPARE(webcam.starts, 1);
    QCOMPARE(webcam.asked, QSize(640, 480));
    QCOMPARE(webcam.askedFps, 15);

    // Nineteen frames must not be enough and the twentieth must be, so they are sent as 19 and 1.
    webcam.sendFrames(19, QSize(320, 240));
    QCOMPARE(complete.size(), 0);
    webcam.sendFrames(1, QSize(320, 240));
    QCOMPARE(complete.size(), 1);
    QCOMPARE(webcam.stops, 1);

    const QImage picture = taker.bitmap();
    QCOMPARE(picture.size(), QSize(640, 480)); // the camera's size, over a black ground
    QVERIFY(!picture.hasAlphaChannel());
    // The 320x240 frame lies unscaled at the top left: (10, 10) falls inside it, (600, 400) in the
    // black remainder.
    QCOMPARE(picture.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(600, 400), QColor(Qt::black));
    QCOMPARE(logs.messages(),
        QStringList({ u"Votre appareil ne supporte pas l'APN"_s,
            u"Capture à partir de la webcam..."_s, u"CAPTURE DE LA 20ème FRAME !!!!"_s }));

    // More than twenty further frames, so a counter that started over would show up as a second
    // complete().
    webcam.sendFrames(25, QSize(320, 240));
    QCOMPARE(complete.size(), 1);
}

void TestPriseDePhotoSources::noCameraAtAll()
{
    FakeWebcam webcam;
    webcam.available = false;
    Prise_de_Photo taker(true);
    taker.setWebcam(&webcam);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    QSignalSpy cancel(&taker, &Prise_de_Photo::cancel);
    QSignalSpy error(&taker, &Prise_de_Photo::error);
    LogCapture logs;
    taker.fromAPN();
    QCOMPARE(webcam.starts, 0);
    // No signal ends this request; the log is where the missing camera shows.
    QCOMPARE(complete.size() + cancel.size() + error.size(), 0);
    QCOMPARE(logs.messages(),
        QStringList({ u"Votre appareil ne supporte pas l'APN"_s,
            u"Votre appareil ne dispose pas non plus de webcam..."_s }));
}

void TestPriseDePhotoSources::defaultWebcamOnThisMachine()
{
    if (!QMediaDevices::videoInputs().isEmpty())
        QSKIP("this machine has a camera; the fake camera covers the capture");
    Prise_de_Photo taker(true);
    PhotoSources::equip(taker);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    LogCapture logs;
    taker.fromAPN();
    // Gives queued signals a chance to arrive before complete() is counted as absent.
    QCoreApplication::processEvents();
    QCOMPARE(complete.size(), 0);
    QCOMPARE(logs.messages().last(), u"Votre appareil ne dispose pas non plus de webcam..."_s);
}

void TestPriseDePhotoSources::saveToGallery()
{
    Prise_de_Photo taker;
    LogCapture logs;
    // A null picture is dropped before the saver matters: without a saver there is no warning, and
    // with one nothing is saved, as the second half shows.
    taker.saveToGalery(QImage());
    QCOMPARE(logs.messages(), QStringList());
    taker.saveToGalery(markedPicture(20, 10));
    QCOMPARE(logs.messages(),
        QStringList { u"Votre appareil ne supporte pas la sauvegarde vers la galerie...Vous "
                      "êtes probablement sur le simulateur ?"_s });

    FakeSaver saver;
    taker.setGallerySaver(&saver);
    taker.saveToGalery(QImage());
    taker.saveToGalery(markedPicture(20, 10));
    QCOMPARE(saver.saved.size(), 1);
    // The saver must receive the very pixels that were passed in, without scaling.
    QCOMPARE(saver.saved.first(), markedPicture(20, 10));
}

QTEST_MAIN(TestPriseDePhotoSources)
#include "tst_prisedephoto_sources.moc"
