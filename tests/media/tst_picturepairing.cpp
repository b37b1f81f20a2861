// The own camera's pictures handed to their view with the partner's: one frame of the window
// for both, never later than a moment, at once while the partner's pictures do not come.
#include "picturepairing.h"

#include <QSignalSpy>
#include <QTest>

namespace {

/// A sink takes a picture once: each one is new, as a stream's are.
QVideoFrame picture()
{
    return QVideoFrame(QVideoFrameFormat({ 4, 4 }, QVideoFrameFormat::Format_BGRX8888));
}

} // namespace

class TestPicturePairing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownPicturesGoWithThePartners()
    {
        QVideoSink ownView, partnerView;
        PicturePairing pairing(&ownView, nullptr);
        pairing.follow(&partnerView);
        QSignalSpy own(&ownView, &QVideoSink::videoFrameChanged);
        QVideoSink *camera = pairing.input();

        camera->setVideoFrame(picture()); // the partner has shown nothing yet
        QCOMPARE(own.size(), 1);
        partnerView.setVideoFrame(picture());

        camera->setVideoFrame(picture());
        QCOMPARE(own.size(), 1);
        partnerView.setVideoFrame(picture());
        QCOMPARE(own.size(), 2); // in the same turn of the event loop

        camera->setVideoFrame(picture()); // the partner's next picture is late
        QVERIFY(own.wait(1000));
        QCOMPARE(own.size(), 3);

        // Taken away at once, and the picture that waited does not come back.
        partnerView.setVideoFrame(picture());
        camera->setVideoFrame(picture());
        camera->setVideoFrame({});
        QCOMPARE(own.size(), 4);
        QVERIFY(!own.last().at(0).value<QVideoFrame>().isValid());
        QVERIFY(!own.wait(200));

        // The partner's pictures stopped: the own ones go at once.
        QTest::qWait(300);
        camera->setVideoFrame(picture());
        QCOMPARE(own.size(), 5);
        partnerView.setVideoFrame(picture());
        partnerView.setVideoFrame({}); // his stream closed
        camera->setVideoFrame(picture());
        QCOMPARE(own.size(), 6);
    }
};

QTEST_GUILESS_MAIN(TestPicturePairing)
#include "tst_picturepairing.moc"
