// The photo taker on the desktop path: file chooser, file step, processing, settings.
#include "filechooserrequest.h"
#include "photofixtures.h"
#include "prisedephoto.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// The expected log texts, compared in full. The placeholder takes "largeur" or "hauteur"; in the
// second text it occurs twice, and a single arg call fills both places.
const QString kNoTreatment = u"ATTENTION, vous indiquez une %1 maximum pour le traitement des "
                             "photos, mais aucun traitement n'est imposé dans la fonction "
                             "constructeur"_s;
const QString kIgnored = u"ATTENTION, vous indiquez une %1 maximum pour le traitement des photos, "
                         "et en même temps, vous indiquez une fonction de traitement des photos. "
                         "La %1 maximum sera ignorée"_s;

// A photo file above 64 KiB, so that its EXIF block is read.
QByteArray photoFile(int width, int height, int orientation, int size = 70000)
{
    // Orientation 0 means no EXIF block at all, not a tag with the value 0.
    const QByteArray exif
        = orientation ? exifBlock({ { Dir::Primary, orientation } }) : QByteArray();
    // The size must not be below that of the encoded file, since padded can only add bytes.
    return padded(jpegWithExif(markedPicture(width, height), exif), size);
}

// How often each signal came during one load, so that a test can also rule out a second or
// contradictory outcome.
struct Outcome {
    int complete = 0;
    int cancel = 0;
    int error = 0;
};

// Runs one load through the file chooser, as the view would answer it.
Outcome chooseFile(Prise_de_Photo &taker, const QString &path)
{
    // The spies are connected before the request, and the counts are read as soon as choose
    // returns. A load must therefore finish within that call; if it became asynchronous, the
    // counts would be 0.
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    QSignalSpy cancel(&taker, &Prise_de_Photo::cancel);
    QSignalSpy error(&taker, &Prise_de_Photo::error);
    taker.fromGalery();
    // Ends the run, because QVERIFY returns without a value and cannot be used in a function that
    // returns one.
    if (!taker.fileChooser()->isPending())
        qFatal("the file chooser was not asked");
    taker.fileChooser()->choose(path);
    return { int(complete.size()), int(cancel.size()), int(error.size()) };
}

} // namespace

class TestPriseDePhotoFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If this fails, Qt Test skips the test functions, none of which would have a folder to write
    // to.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void processing_data();
    void processing();
    void exifReadFromFirst64KiB_data();
    void exifReadFromFirst64KiB();
    void exifBeyondTheBytesIsIgnored();
    void processingOffOrOrientationOff();
    void boxSideZeroDeliversUnprocessed();
    void processingFunction();
    void processingFunctionFailure();
    void maxSizeSettings_data();
    void maxSizeSettings();
    void loadFailures_data();
    void loadFailures();
    void cancelAndClear();
    void chooserRequest();
    void startFolder_data();
    void startFolder();

private:
    // One folder for the whole run. Rows that write the same name replace the file of the row
    // before.
    QTemporaryDir m_dir;
};

// The box is 300 by 300. A 900 by 600 picture shrinks to a third, 300 by 200, and a quarter turn
// makes that 200 by 300. The corner tells the direction: the mark starts at the top left and lands
// at the top right after a clockwise quarter turn.
void TestPriseDePhotoFile::processing_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("orientation"); // 0: no EXIF block
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<Corner>("corner");

    const QSize wide(900, 600);
    QTest::newRow("6 quarter clockwise") << wide << 6 << QSize(200, 300) << Corner::TopRight;
    QTest::newRow("8 quarter counter") << wide << 8 << QSize(200, 300) << Corner::BottomLeft;
    QTest::newRow("3 half") << wide << 3 << QSize(300, 200) << Corner::BottomRight;
    // In EXIF the values 2, 4, 5 and 7 are mirrored positions. The expected corners are those of
    // the turn alone, without mirroring, so each behaves like its unmirrored neighbour.
    QTest::newRow("5 like 6") << wide << 5 << QSize(200, 300) << Corner::TopRight;
    QTest::newRow("7 like 8") << wide << 7 << QSize(200, 300) << Corner::BottomLeft;
    QTest::newRow("4 like 3") << wide << 4 << QSize(300, 200) << Corner::BottomRight;
    QTest::newRow("2 upright") << wide << 2 << QSize(300, 200) << Corner::TopLeft;
    QTest::newRow("1 upright") << wide << 1 << QSize(300, 200) << Corner::TopLeft;
    // Already inside the box and with nothing to turn, so it is left as it is.
    QTest::newRow("200x100 unchanged")
        << QSize(200, 100) << 0 << QSize(200, 100) << Corner::TopLeft;
    // With a turn to apply, the same small picture is scaled to the box, by 1.5 from 200 by 100 to
    // 300 by 150: the box then also enlarges.
    QTest::newRow("200x100 with 3 enlarged")
        << QSize(200, 100) << 3 << QSize(300, 150) << Corner::BottomRight;
    // Exact arithmetic would give 300 by 225 here and 300 by 150 in the next row. The expected
    // sizes are one pixel less on one side or on both, so these rows pin down how the scaling
    // rounds.
    QTest::newRow("324x243") << QSize(324, 243) << 0 << QSize(300, 224) << Corner::TopLeft;
    QTest::newRow("310x155") << QSize(310, 155) << 0 << QSize(299, 149) << Corner::TopLeft;
    // A factor of 8, at which a JPEG can be decoded directly at reduced size: 2400 by 1800 becomes
    // 300 by 225, then 225 by 300 after the turn.
    QTest::newRow("large, reduced decode")
        << QSize(2400, 1800) << 6 << QSize(225, 300) << Corner::TopRight;
}

void TestPriseDePhotoFile::processing()
{
    QFETCH(QSize, source);
    QFETCH(int, orientation);
    QFETCH(QSize, expected);
    QFETCH(Corner, corner);
    const QString path = writeFile(
        m_dir.path(), u"photo.jpg"_s, photoFile(source.width(), source.height(), orientation));
    const auto owned = uploadTaker();
    Prise_de_Photo &taker = *owned;
    const Outcome outcome = chooseFile(taker, path);
    // Exactly one complete and neither of the other signals: a load has a single outcome.
    QCOMPARE(outcome.complete, 1);
    QCOMPARE(outcome.error + outcome.cancel, 0);
    QCOMPARE(taker.bitmap().size(), expected);
    QCOMPARE(markedCorner(taker.bitmap()), corner);
    // An untouched picture must equal the plain decode of the file pixel for pixel; scaling or
    // drawing it again would change some of them.
    if (expected == source && orientation == 0)
        QCOMPARE(taker.bitmap(), QImage(path)); // never redrawn
}

// Sets the threshold to the byte: 65536 bytes are enough for the tags to be read, 65535 are not.
// The EXIF block sits at the start of the file in each row, so the file's length alone makes the
// difference.
void TestPriseDePhotoFile::exifReadFromFirst64KiB_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<bool>("tagsRead");
    QTest::newRow("one byte short of 64 KiB") << 65535 << false;
    QTest::newRow("exactly 64 KiB") << 65536 << true;
    QTest::newRow("small photo") << 20000 << false;
}

void TestPriseDePhotoFile::exifReadFromFirst64KiB()
{
    QFETCH(int, fileSize);
    QFETCH(bool, tagsRead);
    const QString path = writeFile(m_dir.path(), u"short.jpg"_s, photoFile(900, 600, 6, fileSize));
    // The rows differ by one byte, so the fixture's size is checked before anything is concluded
    // from it.
    QCOMPARE(QFileInfo(path).size(), fileSize);
    const auto owned = uploadTaker();
    Prise_de_Photo &taker = *owned;
    QCOMPARE(chooseFile(taker, path).complete, 1);
    if (tagsRead) {
        // The map holds the angle, not the tag's number: 6 is reported as -90.
        QCOMPARE(taker.exif()->value(u"Orientation"_s), QVariant(-90));
        QCOMPARE(markedCorner(taker.bitmap()), Corner::TopRight);
    } else {
        // No value at all means the tags were not read. The load still completes and the photo is
        // scaled, but it is not turned.
        QCOMPARE(taker.exif(), std::nullopt);
        QVERIFY(taker.exifValue().isNull());
        QCOMPARE(taker.bitmap().size(), QSize(300, 200));
        QCOMPARE(markedCorner(taker.bitmap()), Corner::TopLeft);
    }
}

void TestPriseDePhotoFile::exifBeyondTheBytesIsIgnored()
{
    // An EXIF segment that runs past the first 64 KiB: the reader refuses it, the load goes on.
    QByteArray exif = exifBlock({ { Dir::Primary, 6 } });
    // Brings the block to 65531 bytes, so the segment's length field is 65533. Counted from offset
    // 4, the segment ends at 65537, one byte past 64 KiB, while the length still fits its 16 bits.
    exif.append(QByteArray(65531 - exif.size(), '\0'));
    const QString path
        = writeFile(m_dir.path(), u"long-exif.jpg"_s, jpegWithExif(markedPicture(900, 600), exif));
    const auto owned = uploadTaker();
    Prise_de_Photo &taker = *owned;
    QCOMPARE(chooseFile(taker, path).complete, 1);
    // An empty map, unlike the missing value for a short file: here the reading was tried and gave
    // no tags.
    QCOMPARE(taker.exif(), QVariantMap());
    QCOMPARE(taker.bitmap().size(), QSize(300, 200));
    QCOMPARE(markedCorner(taker.bitmap()), Corner::TopLeft);
}

void TestPriseDePhotoFile::processingOffOrOrientationOff()
{
    const QString path = writeFile(m_dir.path(), u"six.jpg"_s, photoFile(900, 600, 6));
    // Built without an argument, the taker does no processing: the photo keeps its size, yet its
    // EXIF tags are still read and available.
    Prise_de_Photo plain;
    QCOMPARE(chooseFile(plain, path).complete, 1);
    QCOMPARE(plain.bitmap().size(), QSize(900, 600));
    QCOMPARE(plain.exif()->value(u"Orientation"_s), QVariant(-90));

    Prise_de_Photo upright(true);
    // Processing stays on with the orientation switched off, so the picture is scaled to the box
    // but the mark stays at the top left.
    upright.setAppliqueOrientationEXIF(false);
    QCOMPARE(chooseFile(upright, path).complete, 1);
    QCOMPARE(upright.bitmap().size(), QSize(600, 400)); // the 600 box by default
    QCOMPARE(markedCorner(upright.bitmap()), Corner::TopLeft);
}

void TestPriseDePhotoFile::boxSideZeroDeliversUnprocessed()
{
    const QString path = writeFile(m_dir.path(), u"zero.jpg"_s, photoFile(900, 600, 6));
    Prise_de_Photo taker(true);
    // A negative side is stored as 0. The height keeps its default of 600, so one side at 0 is
    // enough to turn processing off.
    taker.setLargeurMaxPhoto(-5);
    LogCapture logs;
    QCOMPARE(chooseFile(taker, path).complete, 1);
    // QImage does not apply the EXIF orientation when it loads a file, so equality shows that the
    // photo was neither scaled nor turned.
    QCOMPARE(taker.bitmap(), QImage(path));
    QCOMPARE(logs.messages(QtWarningMsg),
        QStringList { u"Pas de traitement : la largeur ou la hauteur maximum vaut 0, la "
                      "photo est livrée telle quelle"_s });
}

void TestPriseDePhotoFile::processingFunction()
{
    const QString path = writeFile(m_dir.path(), u"own.jpg"_s, photoFile(900, 600, 6));
    Prise_de_Photo taker(true);
    taker.setTraitementPhoto([](const QImage &picture) { return picture.mirrored(true, false); });
    LogCapture logs;
    QCOMPARE(chooseFile(taker, path).complete, 1);
    // The function replaces scaling and turning.
    QCOMPARE(taker.bitmap().size(), QSize(900, 600));
    // Orientation 6 would also bring the mark to the top right. It is the unchanged 900 by 600
    // above that tells mirroring by the function from a turn.
    QCOMPARE(markedCorner(taker.bitmap()), Corner::TopRight);
    // Looks for one message among the debug messages, so others may be logged beside it.
    QVERIFY(logs.messages(QtDebugMsg).contains(u"Traitement de la photo..."_s));
}

void TestPriseDePhotoFile::processingFunctionFailure()
{
    const QString path = writeFile(m_dir.path(), u"fails.jpg"_s, photoFile(900, 600, 6));
    Prise_de_Photo taker(true);
    // The return type is written out because a body that only throws would be deduced as void. The
    // exception must not leave the taker: the load completes with the photo as it was, and the
    // warning ends with the exception's text.
    taker.setTraitementPhoto([](const QImage &) -> QImage { throw std::runtime_error("boom"); });
    LogCapture logs;
    QCOMPARE(chooseFile(taker, path).complete, 1);
    QCOMPARE(taker.bitmap(), QImage(path));
    QCOMPARE(logs.messages(QtWarningMsg),
        QStringList { u"=======>>>>   Erreur sur la fonction de traitementPhoto : boom"_s });
}

// Runs the same four cases for width and height. A warning depends on the combination: a maximum
// without processing, or a maximum beside a processing function, which takes its place. The value
// is stored in either case, with negatives becoming 0.
void TestPriseDePhotoFile::maxSizeSettings_data()
{
    QTest::addColumn<bool>("height");
    QTest::addColumn<bool>("traitement");
    QTest::addColumn<bool>("function");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("warnings");

    for (const bool height : { false, true }) {
        const QString side = height ? u"hauteur"_s : u"largeur"_s;
        const QByteArray tag = side.toLatin1();
        QTest::addRow("%s -5 processed", tag.constData())
            << height << true << false << -5 << 0 << QStringList();
        QTest::addRow("%s -5 unprocessed", tag.constData())
            << height << false << false << -5 << 0 << QStringList { kNoTreatment.arg(side) };
        QTest::addRow("%s with function", tag.constData())
            << height << true << true << 300 << 300 << QStringList { kIgnored.arg(side) };
        // Both warnings apply, and the list comparison also fixes their order: missing processing
        // first, the ignored maximum second.
        QTest::addRow("%s both conflicts", tag.constData())
            << height << false << true << 250 << 250
            << QStringList { kNoTreatment.arg(side), kIgnored.arg(side) };
    }
}

void TestPriseDePhotoFile::maxSizeSettings()
{
    QFETCH(bool, height);
    QFETCH(bool, traitement);
    QFETCH(bool, function);
    QFETCH(int, value);
    QFETCH(int, stored);
    QFETCH(QStringList, warnings);
    Prise_de_Photo taker(traitement);
    QCOMPARE(taker.largeurMaxPhoto(), 600);
    QCOMPARE(taker.hauteurMaxPhoto(), 600);
    // Set before the capture starts, so that the recorded warnings belong to the size setter
    // alone.
    if (function)
        taker.setTraitementPhoto([](const QImage &picture) { return picture; });
    LogCapture logs;
    if (height)
        taker.setHauteurMaxPhoto(value);
    else
        taker.setLargeurMaxPhoto(value);
    QCOMPARE(height ? taker.hauteurMaxPhoto() : taker.largeurMaxPhoto(), stored);
    // Setting one side must leave the other at its default.
    QCOMPARE(height ? taker.largeurMaxPhoto() : taker.hauteurMaxPhoto(), 600);
    QCOMPARE(logs.messages(QtWarningMsg), warnings);
}

// The first row is above 64 KiB so that it also passes through the reading of tags. The last is
// cut at 1000 bytes, inside the comment padding, so the header is sound but no picture data
// follows.
void TestPriseDePhotoFile::loadFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // none: the file does not exist
    QTest::newRow("not an image") << u"notes.jpg"_s << QByteArray(70000, 'x');
    QTest::newRow("missing file") << u"gone.jpg"_s << QByteArray();
    QTest::newRow("cut jpeg") << u"cut.jpg"_s << photoFile(900, 600, 6).left(1000);
}

void TestPriseDePhotoFile::loadFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // A row without bytes gets a path only; no other test writes gone.jpg into the shared folder.
    const QString path = bytes.isEmpty() ? QDir(m_dir.path()).filePath(name)
                                         : writeFile(m_dir.path(), name, bytes);
    Prise_de_Photo taker(true);
    LogCapture logs;
    const Outcome outcome = chooseFile(taker, path);
    QCOMPARE(outcome.error, 1);
    QCOMPARE(outcome.complete, 0);
    QVERIFY(taker.bitmap().isNull());
    // The error text is a first line with a number and a second line with the message. The number
    // itself is left open, as is the wording.
    QVERIFY2(QRegularExpression(u"^erreur n°\\d+\\n.+$"_s).match(taker.errorLog()).hasMatch(),
        qPrintable(taker.errorLog()));
    // The log carries just the fixed heading; the details are in errorLog.
    QCOMPARE(logs.messages(QtWarningMsg), QStringList { u"ERREUR PRISE DE PHOTO"_s });
}

void TestPriseDePhotoFile::cancelAndClear()
{
    const QString path = writeFile(m_dir.path(), u"first.jpg"_s, photoFile(900, 600, 6));
    Prise_de_Photo taker(true);
    QCOMPARE(chooseFile(taker, path).complete, 1);
    QVERIFY(!taker.bitmap().isNull());

    // Connected after the first load, so its complete signal is not counted here.
    QSignalSpy cancel(&taker, &Prise_de_Photo::cancel);
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    // A new request drops the former photo and its tags at once, before the chooser is answered. A
    // cancel therefore leaves no picture instead of bringing the old one back.
    taker.fromGalery();
    QVERIFY(taker.bitmap().isNull());
    QCOMPARE(taker.exif(), std::nullopt);
    taker.fileChooser()->cancel();
    QCOMPARE(cancel.size(), 1);
    // A late answer after the cancel is not a second outcome.
    taker.fileChooser()->choose(path);
    taker.fileChooser()->cancel();
    QCOMPARE(cancel.size(), 1);
    QCOMPARE(complete.size(), 0);
    QVERIFY(taker.bitmap().isNull());
    // A cancel is not an error and leaves no error text.
    QVERIFY(taker.errorLog().isEmpty());
}

void TestPriseDePhotoFile::chooserRequest()
{
    QTemporaryDir home;
    QDir(home.path()).mkdir(u"Pictures"_s);
    const QByteArray previousHome = qgetenv("HOME");
    // Points the home folder at a temporary one with a known Pictures folder, so the start folder
    // does not depend on the machine.
    qputenv("HOME", home.path().toLocal8Bit());
    Prise_de_Photo taker(true);
    QSignalSpy requested(taker.fileChooser(), &FileChooserRequest::requested);
    taker.fromGalery(QRect(0, 0, 900, 600));
    // Put back before the comparisons, since a failing one returns from the function and would
    // leave the changed home to later tests.
    qputenv("HOME", previousHome);

    QCOMPARE(requested.size(), 1);
    // The request carries title, filter name, patterns parted by semicolons, and start folder.
    // nameFilter gives the same patterns in the form Qt dialogs expect.
    QCOMPARE(requested.at(0),
        QVariantList({ u"Choisissez une photo"_s, u"JPEGs"_s, u"*.jpg;*.jpeg"_s,
            QDir(home.path()).filePath(u"Pictures"_s) }));
    QCOMPARE(taker.fileChooser()->nameFilter(), u"JPEGs (*.jpg *.jpeg)"_s);

    // The view's dialog answers with a URL.
    const QString path = writeFile(m_dir.path(), u"url.jpg"_s, photoFile(200, 100, 0));
    QSignalSpy complete(&taker, &Prise_de_Photo::complete);
    // choose takes a file URL as well as the plain path used by chooseFile. The photo has no tags
    // and fits the default 600 box, so it keeps its size.
    taker.fileChooser()->choose(QUrl::fromLocalFile(path).toString());
    QCOMPARE(complete.size(), 1);
    QCOMPARE(taker.bitmap().size(), QSize(200, 100));
}

// The order of preference is Pictures, then My Pictures, then the home folder itself. An unrelated
// folder such as Documents is not considered.
void TestPriseDePhotoFile::startFolder_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected"); // relative to home; empty: home itself
    QTest::newRow("Pictures first")
        << QStringList { u"Pictures"_s, u"My Pictures"_s } << u"Pictures"_s;
    QTest::newRow("My Pictures") << QStringList { u"My Pictures"_s } << u"My Pictures"_s;
    QTest::newRow("home") << QStringList { u"Documents"_s } << QString();
}

void TestPriseDePhotoFile::startFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    QTemporaryDir home;
    for (const QString &folder : folders)
        QVERIFY(QDir(home.path()).mkdir(folder));
    // The home folder is passed in directly, so this test needs no change to the environment.
    QCOMPARE(FileChooserRequest::startFolderIn(home.path()),
        expected.isEmpty() ? home.path() : QDir(home.path()).filePath(expected));
}

QTEST_MAIN(TestPriseDePhotoFile)
#include "tst_prisedephoto_file.moc"
