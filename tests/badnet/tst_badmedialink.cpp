// The media connection itself on a link that goes silent, in the client's namespace of
// scripts/badnet.sh with its media server: a cut or a changed address sends no reset and no
// error, and TCP alone would keep such a connection "up" for minutes. What the member's screens
// do about a connection that ends is tst_badmedia's.
#include "app/rtmpmedia.h"
#include "badnet.h"
#include "mediaconnection.h"
#include "mediatuning.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestBadMediaLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!BadNet::inBed() || BadNet::mediaUrl().isEmpty())
            QSKIP("runs in the bed with its media server (BADNET_MEDIA=1 badnet.sh run)");
        QVERIFY2(BadNet::shape(300, 100, 0), qPrintable(BadNet::lastError()));
        MediaTuning::current().caFile = qgetenv("VELUNOR_CA_FILE");
    }
    void cleanup() { QVERIFY2(BadNet::restore(), qPrintable(BadNet::lastError())); }

    void connectionEndsOnASilentLink_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("cut") << false;
        QTest::newRow("address changed") << true;
    }
    // A connected session with nothing to send: it ends within seconds of the link going
    // silent, so that the streams are made again rather than wait.
    void connectionEndsOnASilentLink()
    {
        QFETCH(bool, move);
        MediaConnection connection;
        QSignalSpy connected(&connection, &MediaConnection::connected);
        QSignalSpy status(&connection, &MediaConnection::statusChanged);
        connection.connectTo(MediaConnection::address(BadNet::mediaUrl()), {});
        QVERIFY(connected.wait(10000));
        QTest::qWait(1000); // settled: nothing more on its way
        status.clear();
        QVERIFY2(move ? BadNet::moveAddress() : BadNet::cut(), qPrintable(BadNet::lastError()));
        QElapsedTimer silent;
        silent.start();
        QVERIFY(QTest::qWaitFor([&] { return !status.isEmpty(); }, 8000));
        qInfo().noquote() << u"figures: %1 | the media connection ended %2 ms after the link "
                             "went silent"_s.arg(move ? u"move"_s : u"cut"_s)
                                 .arg(silent.elapsed());
        QCOMPARE(status.first().first().toString(), u"NetConnection.Connect.Closed"_s);
    }

    // Trying to connect while the link is cut: the try fails within seconds rather than wait
    // out TCP's own tries, so that the next one, after the link is back, comes soon.
    void tryOnACutLinkFails()
    {
        RtmpMediaFactory media({ CameraChoice::None });
        const std::unique_ptr<MediaLink> link(media.connection(nullptr));
        QSignalSpy lost(link.get(), &MediaLink::lost);
        QSignalSpy connected(link.get(), &MediaLink::connected);
        QVERIFY2(BadNet::cut(), qPrintable(BadNet::lastError()));
        QElapsedTimer tried;
        tried.start();
        link->connectTo(MediaConnection::address(BadNet::mediaUrl()));
        QVERIFY(lost.wait(6000));
        qInfo().noquote() << u"figures: cut | a connection tried on the cut link failed after "
                             "%1 ms"_s.arg(tried.elapsed());
        QCOMPARE(connected.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBadMediaLink)
#include "tst_badmedialink.moc"
