// The media server's questions (nginx-rtmp's on_publish, on_play, and on_update while a stream
// runs) as the server answers them: publishing only under the token's own pseudonym, playing
// for any signed-in member whom no block parts from the stream's owner.
#include "pgcluster.h"
#include "serverfixture.h"

#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// nginx-rtmp's own fields, as it sends them for a stream of FFmpeg's.
const QByteArray head = "app=mivra/enregistrements&flashver=FMLE/3.0%20(compatible%3B%20Lavf59.27"
                        "&swfurl=&tcurl=rtmp://127.0.0.1:1935/mivra/enregistrements&pageurl="
                        "&addr=127.0.0.1&clientid=1";

/// A question as nginx-rtmp sends it: HTTP/1.0, closing, its fields and then the query of the
/// stream's address appended as it came.
QByteArray question(
    const QByteArray &path, const QByteArray &fields, const QByteArray &method = "POST")
{
    return method + ' ' + path
        + " HTTP/1.0\r\nHost: 127.0.0.1\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\nConnection: Close\r\n"
          "Content-Length: "
        + QByteArray::number(fields.size()) + "\r\n\r\n" + fields;
}

/// The answer's status, read as nginx reads it: up to the end of the connection, which the
/// server must close; 0 when it does not.
int ask(quint16 port, const QByteArray &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(request);
    if (socket.state() != QAbstractSocket::UnconnectedState
        && !QTest::qWaitFor(
            [&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return 0;
    return socket.readAll().split(' ').value(1).toInt();
}

} // namespace

class MediaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void questions_data() { ServerFixture::addEngineRows(); }

    void questions()
    {
        VELUNOR_FIXTURE(server);
        const QByteArray anna = server.signUp(u"Anna"_s, u"2"_s).toLatin1();
        const QByteArray bruno = server.signUp(u"Bruno"_s).toLatin1();
        const QByteArray revoked = server.signUp(u"Chloe"_s, u"2"_s).toLatin1();
        QCOMPARE_EQ(server.post(u"coupure"_s, {}, QString::fromLatin1(revoked)).status, 200);
        const QByteArray denis = server.signUp(u"Denis"_s).toLatin1();
        QCOMPARE_EQ(
            server.post(u"bloquer"_s, { { u"pseudo"_s, u"Anna"_s } }, QString::fromLatin1(denis))
                .status,
            200);
        const QByteArray publish = head + "&call=publish&name=Anna&type=live";
        const QByteArray play = head + "&call=play&name=Anna&start=4294965296&duration=0&reset=0";
        const QByteArray again = "&time=3&timestamp=2933&name=Anna&token=";
        // What an edge asks about its own pull, held there as a publishing.
        const QByteArray pull = "app=&flashver=ngx-local-relay&swfurl=&tcurl=&pageurl="
                                "&addr=127.0.0.1:1935&clientid=3&call=update_publish&time=1"
                                "&timestamp=2533&name=Anna";
        const struct {
            const char *what;
            QByteArray path;
            QByteArray fields;
            int status;
        } cases[] = {
            { "publish, own name", "/media/publish", publish + "&token=" + anna, 204 },
            { "publish, another member's name", "/media/publish", publish + "&token=" + bruno,
                403 },
            { "publish, no token", "/media/publish", publish, 403 },
            { "publish, empty token", "/media/publish", publish + "&token=", 403 },
            { "publish, forged token", "/media/publish", publish + "&token=" + QByteArray(64, 'a'),
                403 },
            { "publish, revoked token", "/media/publish",
                head + "&call=publish&name=Chloe&type=live&token=" + revoked, 403 },
            { "publish, own name in another case", "/media/publish",
                head + "&call=publish&name=anna&type=live&token=" + anna, 403 },
            // A name nginx escaped (it escapes "%"): the stream "%41nna" is not "Anna".
            { "publish, own name escaped", "/media/publish",
                head + "&call=publish&name=%2541nna&type=live&token=" + anna, 403 },
            // The query comes after nginx's own fields, as the client wrote it.
            { "publish, a second name", "/media/publish",
                head + "&call=publish&name=Anna&type=live&name=Bruno&token=" + bruno, 403 },
            { "publish, a second token", "/media/publish",
                publish + "&token=" + bruno + "&token=" + anna, 403 },
            { "publish, asked as play", "/media/publish", play + "&token=" + anna, 403 },
            { "publish, another application", "/media/publish",
                "app=mivra/autre&call=publish&name=Anna&type=live&token=" + anna, 403 },
            { "play, another member's stream", "/media/play", play + "&token=" + bruno, 204 },
            { "play, no token", "/media/play", play, 403 },
            { "play, forged token", "/media/play", play + "&token=" + QByteArray(64, 'b'), 403 },
            { "play, revoked token", "/media/play", play + "&token=" + revoked, 403 },
            { "play, asked as publish", "/media/play", publish + "&token=" + bruno, 403 },
            { "play, the owner blocked by the viewer", "/media/play", play + "&token=" + denis,
                403 },
            { "play, the viewer blocked by the owner", "/media/play",
                head + "&call=play&name=Denis&start=0&duration=0&reset=0&token=" + anna, 403 },
            { "again, publishing", "/media/update", head + "&call=update_publish" + again + anna,
                204 },
            { "again, publishing after a sign-out", "/media/update",
                head + "&call=update_publish&time=3&timestamp=2933&name=Chloe&token=" + revoked,
                403 },
            { "again, playing", "/media/update", head + "&call=update_play" + again + bruno, 204 },
            { "again, playing across a block", "/media/update",
                head + "&call=update_play" + again + denis, 403 },
            { "again, asked as a first play", "/media/update", play + "&token=" + bruno, 403 },
            { "again, a pull on the origin", "/media/update", pull, 403 },
            { "edge again, its pull", "/media/edge/update", pull, 204 },
            { "edge again, playing", "/media/edge/update",
                head + "&call=update_play" + again + bruno, 204 },
            { "edge again, playing across a block", "/media/edge/update",
                head + "&call=update_play" + again + denis, 403 },
            { "edge again, playing without a token", "/media/edge/update",
                head + "&call=update_play&time=3&timestamp=2933&name=Anna", 403 },
            { "play, too long", "/media/play",
                play + "&token=" + bruno + "&x=" + QByteArray(5000, 'x'), 413 },
        };
        for (const auto &c : cases)
            QVERIFY2(ask(server.port(), question(c.path, c.fields)) == c.status, c.what);
        QCOMPARE_EQ(
            ask(server.port(), question("/media/play", play + "&token=" + anna, "GET")), 405);
    }
};

QTEST_MAIN(MediaTest)
#include "tst_media.moc"
