// Photo upload, the four slots, deletion, and serving the files.
#include "hostilejpegs.h"
#include "pgcluster.h"
#include "photoupload.h"
#include "serverfixture.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkReply>
#include <QTest>

using namespace Qt::StringLiterals;

// Signs members up on a server fixture, sends pictures as form fields built by upload(), and reads
// the outcome back through the endpoints a client would use: the slot report, the profiles, the
// lobby and the photo address itself. The tests share no state, since each builds its own server
// and members. A photo is followed from upload to an address, from the address to the served file,
// and on to its deletion. Refusals are checked by their HTTP status, and in the table of refused
// uploads also by the slot staying empty.
class PhotosTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only the two tests that open their server with VELUNOR_FIXTURE take the engine rows. The
    // others build a plain ServerFixture and run once, or over rows of their own.
    void uploadAndDelete_data() { ServerFixture::addEngineRows(); }
    void uploadAndDelete();
    void refusedUploads_data();
    void refusedUploads();
    void fourSlotsAtMost();
    void parallelUploadsShareTheSlots_data() { ServerFixture::addEngineRows(); }
    void parallelUploadsShareTheSlots();
    void photoIsWrittenAnew();
    void refusedPhotoPausesItsSender();
    void photoPathsAreChecked();
};

// Follows one photo through its whole life. The sign-in record, Bob's view of the profile and the
// lobby must all give the same address, and that address must stop working once the slot is
// emptied.
void PhotosTest::uploadAndDelete()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString number = server.memberNumber(u"Anna"_s);
    const QByteArray jpeg = picture("JPEG");
    const HttpReply sent = server.post(u"envoi"_s, upload(number, clientBase64(jpeg)), anna);
    QCOMPARE_EQ(sent.status, 200);
    QCOMPARE_EQ(sent.body, QByteArray("ok"));
    QVERIFY(sent.contentType.startsWith("text/plain"));
    // 1 marks a filled slot and 0 a free one. The whole object is compared, so a missing or extra
    // key fails too.
    QCOMPARE_EQ(server.post(u"photooupas"_s, {}, anna).object(),
        QJsonObject(
            { { u"photoa"_s, 1 }, { u"photob"_s, 0 }, { u"photoc"_s, 0 }, { u"photod"_s, 0 } }));
    const QJsonObject record
        = server
              .post(u"loginpseudo"_s, { { u"pseudo"_s, u"Anna"_s }, { u"passe"_s, u"secret1"_s } })
              .object();
    // toString() gives an empty string for a JSON number, so this also requires the field to be
    // sent as text.
    QCOMPARE_EQ(record.value(u"photomembrea"_s).toString(), u"3"_s);

    const QString address
        = server.post(u"voirprofil/recupprofil"_s, { { u"pseudo"_s, u"Anna"_s } }, bob)
              .object()
              .value(u"photoa"_s)
              .toString();
    // With member number 1 the address must hold /photos/00/01/. The zero written before %1 pads a
    // number of one digit.
    QVERIFY2(address.contains(u"/photos/00/0%1/"_s.arg(number)), qPrintable(address));
    QCOMPARE_EQ(record.value(u"photo"_s).toString(), address);
    const HttpReply file = server.get(address);
    QCOMPARE_EQ(file.status, 200);
    // Decoded pictures are compared, not bytes: the server writes its own file, which may differ
    // from the one sent.
    QCOMPARE_EQ(QImage::fromData(file.body), QImage::fromData(jpeg));
    // 31536000 seconds are 365 days. Such caching only works because an address is not given to
    // another picture, which the second upload below checks.
    QCOMPARE_EQ(file.cacheControl, QByteArray("public, max-age=31536000, immutable"));
    // With the live state shared through Redis, the lobby is a copy refreshed a few times a
    // second: a member just signed in shows within that.
    QTRY_COMPARE_WITH_TIMEOUT(server.post(u"dialoguedirect"_s, {}, bob).xmlTexts(u"photo"_s),
        QStringList { address }, 2000);

    // Bob's deletion of "his" slot a touches nothing of Anna's.
    server.post(u"supprimerphotoa"_s, {}, bob);
    QCOMPARE_EQ(server.get(address).status, 200);
    server.post(u"supprimerphotoa"_s, {}, anna);
    QCOMPARE_EQ(server.post(u"photooupas"_s, {}, anna).object().value(u"photoa"_s).toInt(), 0);
    const HttpReply gone = server.get(address);
    QCOMPARE_EQ(gone.status, 404);
    // The long lifetime goes with a file that was found. The 404 must come without it.
    QCOMPARE_EQ(gone.cacheControl, QByteArray());

    // The photo that takes the slot again, just after the newest was deleted, has an address of
    // its own: the one a client may hold still shows the old picture or nothing.
    QCOMPARE_EQ(server.post(u"envoi"_s, upload(number, clientBase64(picture("JPEG"))), anna).body,
        QByteArray("ok"));
    const QString replaced
        = server.post(u"monprofil/recupprofil"_s, {}, anna).object().value(u"photoa"_s).toString();
    // Needed before the next check, which an empty address would pass just by being different.
    QVERIFY(!replaced.isEmpty());
    QCOMPARE_NE(replaced, address);
    QCOMPARE_EQ(server.get(replaced).status, 200);
    QCOMPARE_EQ(server.get(address).status, 404);
    // The lobby's row follows at once, though rows are kept a while for every lobby.
    QCOMPARE_EQ(
        server.post(u"dialoguedirect"_s, {}, bob).xmlTexts(u"photo"_s), QStringList { replaced });
}

// Each row replaces one field of an otherwise good upload and gives the expected status: 400 for
// an unusable picture, 403 for a field that does not match the sender, 413 for sheer size.
void PhotosTest::refusedUploads_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("status");
    QTest::newRow("png") << u"image"_s << clientBase64(picture("PNG")) << 400;
    // FF D8 FF E0 is how many JPEG files begin, so a look at the first bytes is not enough to
    // refuse this one. The last escape stops before the g, which is no hexadecimal digit.
    QTest::newRow("jpeg header only")
        << u"image"_s << QString::fromLatin1(QByteArray("\xFF\xD8\xFF\xE0garbage").toBase64())
        << 400;
    QTest::newRow("not base64") << u"image"_s << u"*** not base64 ***"_s << 400;
    QTest::newRow("empty") << u"image"_s << QString() << 400;
    QTest::newRow("other path part") << u"chiffre1"_s << u"99"_s << 403;
    QTest::newRow("other member") << u"indice"_s << u"2"_s << 403;
    QTest::newRow("traversal") << u"chiffre2"_s << u"../"_s << 403;
    // 5,242,880 letters A are a multiple of four and so valid base64, for 3,932,160 bytes. The
    // length is what must be refused, hence 413 and not 400.
    QTest::newRow("too large") << u"image"_s << QString(5 * 1024 * 1024, u'A') << 413;
    // The stated bounds: 4096 pixels a side.
    QTest::newRow("wider than 4096")
        << u"image"_s << clientBase64(picture("JPEG", QSize(4097, 8))) << 400;
    // One side passes the bound by a single pixel while the other stays at 8. The area is only
    // 32,776 pixels, so it cannot be the reason for the refusal.
    QTest::newRow("taller than 4096")
        << u"image"_s << clientBase64(picture("JPEG", QSize(8, 4097))) << 400;
    const QByteArray jpeg = HostileJpegs::plain(HostileJpegs::texture(64, 48));
    QTest::newRow("truncated") << u"image"_s << clientBase64(jpeg.left(jpeg.size() / 2)) << 400;
    // Both declared sides are within the bound, so the size check alone does not refuse this. The
    // data is that of a 64 by 48 picture, for 16,777,216 declared pixels.
    QTest::newRow("small file declaring 4096 by 4096")
        << u"image"_s << clientBase64(HostileJpegs::declaringSize(jpeg, 4096, 4096)) << 400;
    const QImage texture = HostileJpegs::texture(64, 64);
    // In this row and the next the picture is small but split into many scans. A decoder has to
    // work through each scan, so the cost grows without the dimensions showing it.
    QTest::newRow("128 scans") << u"image"_s << clientBase64(HostileJpegs::manyScans(texture))
                               << 400;
    QTest::newRow("last scan repeated")
        << u"image"_s << clientBase64(HostileJpegs::repeatedLastScan(texture, 200)) << 400;
}

void PhotosTest::refusedUploads()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, status);
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    // Bob signs up second, so that the "other member" row can name a member who exists.
    server.signUp(u"Bob"_s);
    Fields fields = upload(server.memberNumber(u"Anna"_s), clientBase64(picture("JPEG")));
    // A field name that upload() does not use would change nothing, and the upload would then
    // succeed and fail the row.
    for (auto &f : fields) {
        if (f.first == field)
            f.second = value;
    }
    QCOMPARE_EQ(server.post(u"envoi"_s, fields, anna).status, status);
    // The status is not enough: a refused upload must not have taken a slot either.
    QCOMPARE_EQ(server.post(u"photooupas"_s, {}, anna).object().value(u"photoa"_s).toInt(), 0);
}

void PhotosTest::fourSlotsAtMost()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const Fields fields = upload(server.memberNumber(u"Anna"_s), clientBase64(picture("JPEG")));
    for (int i = 0; i < 4; ++i)
        QCOMPARE_EQ(server.post(u"envoi"_s, fields, anna).body, QByteArray("ok"));
    // With all four slots filled, the fifth upload is a conflict and replaces nothing.
    QCOMPARE_EQ(server.post(u"envoi"_s, fields, anna).status, 409);
    server.post(u"supprimerphotob"_s, {}, anna);
    server.post(u"supprimerphotod"_s, {}, anna);
    // Deleting b and d leaves gaps: a and c keep their places instead of moving up.
    QCOMPARE_EQ(server.post(u"photooupas"_s, {}, anna).object(),
        QJsonObject(
            { { u"photoa"_s, 1 }, { u"photob"_s, 0 }, { u"photoc"_s, 1 }, { u"photod"_s, 0 } }));
    // The next upload takes the first free slot.
    QCOMPARE_EQ(server.post(u"envoi"_s, fields, anna).body, QByteArray("ok"));
    QCOMPARE_EQ(server.post(u"photooupas"_s, {}, anna).object().value(u"photob"_s).toInt(), 1);
    QCOMPARE_EQ(server.post(u"envoi"_s, fields, anna).body, QByteArray("ok"));
    // The addresses are read once, with all slots filled, so the old address of c is still at hand
    // after its deletion.
    const QJsonObject mine = server.post(u"monprofil/recupprofil"_s, {}, anna).object();
    for (const QString &slot : { u"photoa"_s, u"photob"_s, u"photoc"_s, u"photod"_s })
        QCOMPARE_EQ(server.get(mine.value(slot).toString()).status, 200);
    server.post(u"supprimerphotoc"_s, {}, anna);
    QCOMPARE_EQ(server.get(mine.value(u"photoc"_s).toString()).status, 404);
    QCOMPARE_EQ(server.get(mine.value(u"photod"_s).toString()).status, 200);
}

// Parallel uploads of one member take the free slots one each, as they would one after the
// other: every upload is answered, none with an error.
void PhotosTest::parallelUploadsShareTheSlots()
{
    VELUNOR_FIXTURE(server);
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const Fields fields = upload(server.memberNumber(u"Anna"_s), clientBase64(picture("JPEG")));
    const QJsonObject full { { u"photoa"_s, 1 }, { u"photob"_s, 1 }, { u"photoc"_s, 1 },
        { u"photod"_s, 1 } };
    // A clash depends on timing, hence the many rounds. Each begins with empty slots because the
    // previous one ends by deleting all four.
    for (int round = 0; round < 25; ++round) {
        QList<QNetworkReply *> sent;
        // All six are sent before any is waited for; waiting inside this loop would put them one
        // after the other.
        for (int i = 0; i < 6; ++i)
            sent << server.send(u"envoi"_s, fields, anna);
        QList<int> statuses;
        for (QNetworkReply *reply : sent)
            statuses << ServerFixture::wait(reply).status;
        // Four and two make six, so no upload can have ended with another status.
        QCOMPARE_EQ(statuses.count(200), 4);
        QCOMPARE_EQ(statuses.count(409), 2);
        QCOMPARE_EQ(server.post(u"photooupas"_s, {}, anna).object(), full);
        for (const char *slot : { "a", "b", "c", "d" })
            server.post(u"supprimerphoto"_s + QLatin1String(slot), {}, anna);
    }
}

// What is served is what the server wrote from the decoded picture: no EXIF block, no comment,
// nothing after the end, and the very same pixels.
void PhotosTest::photoIsWrittenAnew()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QByteArray jpeg = HostileJpegs::plain(HostileJpegs::texture(120, 90));
    const QByteArray sent = HostileJpegs::withGpsCommentAndTrailer(jpeg);
    // Makes sure the picture sent does hold what must be missing later. Otherwise the checks on
    // the served file would prove nothing.
    QVERIFY(sent.contains("Exif") && sent.contains(HostileJpegs::GpsComment));
    QCOMPARE_EQ(
        server.post(u"envoi"_s, upload(server.memberNumber(u"Anna"_s), clientBase64(sent)), anna)
            .body,
        QByteArray("ok"));
    const QString address
        = server.post(u"monprofil/recupprofil"_s, {}, anna).object().value(u"photoa"_s).toString();
    const QByteArray served = server.get(address).body;
    QVERIFY(!served.contains("Exif"));
    QVERIFY(!served.contains(HostileJpegs::GpsComment));
    QVERIFY(!served.contains(HostileJpegs::Trailer));
    // FF D9 is the JPEG end marker, so the file must stop right there.
    QVERIFY(served.endsWith("\xFF\xD9"));
    const QImage shown = QImage::fromData(served);
    QCOMPARE_EQ(shown.size(), QSize(120, 90));
    // The comparison is exact: a re-encoding that shifts even one pixel value fails.
    QCOMPARE_EQ(shown, QImage::fromData(jpeg));
}

// A member whose crafted photo was just refused is turned away for a moment, whatever is sent
// next; everyone else's uploads go on.
void PhotosTest::refusedPhotoPausesItsSender()
{
    ServerFixture server;
    const QString anna = server.signUp(u"Anna"_s, u"2"_s);
    const QString bob = server.signUp(u"Bob"_s);
    const QString good = clientBase64(picture("JPEG"));
    const Fields annas = upload(server.memberNumber(u"Anna"_s), good);
    const Fields bobs = upload(server.memberNumber(u"Bob"_s), good);
    Fields crafted = annas;
    // The field is replaced by its position, which relies on upload() putting the picture first.
    crafted[0].second
        = clientBase64(HostileJpegs::repeatedLastScan(HostileJpegs::texture(64, 64), 200));
    QCOMPARE_EQ(server.post(u"envoi"_s, crafted, anna).status, 400);
    // This is Anna's good photo, so 429 comes from the refusal just before and not from the
    // content.
    QCOMPARE_EQ(server.post(u"envoi"_s, annas, anna).status, 429);
    QCOMPARE_EQ(server.post(u"envoi"_s, bobs, bob).status, 200);
    // Moves the server's clock instead of waiting, so the pause ends without slowing the test.
    server.clock.advance(3000);
    QCOMPARE_EQ(server.post(u"envoi"_s, annas, anna).status, 200);
}

void PhotosTest::photoPathsAreChecked()
{
    ServerFixture server;
    // The addresses are put together by hand, as the server would not hand out most of them.
    const QString base = u"http://127.0.0.1:%1/photos/"_s.arg(server.port());
    const HttpReply placeholder = server.get(base + u"defaut.jpg"_s);
    QCOMPARE_EQ(placeholder.status, 200);
    // 86400 seconds are one day. The placeholder keeps a fixed name, so unlike a member's photo it
    // is not marked immutable.
    QCOMPARE_EQ(placeholder.cacheControl, QByteArray("public, max-age=86400"));
    // The paths try to leave the folder, use another extension, shorten a folder name, or are well
    // formed but name no file. The same 404 answers them all.
    for (const QString &path : { u"../velunor.sqlite"_s, u"00/01/..%2F..%2F..%2Fvelunor.sqlite"_s,
             u"00/01/1.png"_s, u"0/01/1.jpg"_s, u"00/01/999.jpg"_s })
        QCOMPARE_EQ(server.get(base + path).status, 404);
}

QTEST_GUILESS_MAIN(PhotosTest)
#include "tst_photos.moc"
