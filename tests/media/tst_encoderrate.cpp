// The published pictures' bit rate cap, on a running encoder written to a file: held at the
// ceiling, lowered between pictures, and absent when the stream does not adapt. Publishing to
// the media server, the encoder finds its socket, to read the bytes still unsent.
#include "codecs.h"
#include "mediaconnection.h"
#include "mediaservices.h"
#include "mediatuning.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int frameRate = 15;

/// Noise: what x264's quality target alone would spend megabits on.
QImage grain(QRandomGenerator &random)
{
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000 | (random.generate() & 0x3f3f3f);
    }
    return image;
}

struct Stream {
    /// To `url`, or to a file when empty.
    explicit Stream(const MediaTuning &tuning, const QByteArray &url = {})
    {
        encoder->tuning = tuning;
        opened = encoder->open(url.isEmpty() ? QFile::encodeName(dir.filePath(u"flux.flv"_s)) : url,
            { 320, 240 }, frameRate, QAudioFormat());
    }
    /// kbit/s of the next `seconds` of pictures.
    double kbpsOver(int seconds)
    {
        const qint64 before = encoder->bytesSent();
        for (int i = 0; i < seconds * frameRate; ++i, ++frames)
            if (!encoder->writeVideo(grain(random), frames * 1000 / frameRate))
                return -1;
        return (encoder->bytesSent() - before) * 8 / 1000.0 / seconds;
    }

    QTemporaryDir dir;
    std::atomic_bool abort = false;
    std::unique_ptr<MediaEncoder> encoder = codecs::newEncoder(abort);
    QRandomGenerator random { 7 };
    qint64 frames = 0;
    bool opened = false;
};

} // namespace

class TestEncoderRate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_services.start(), qPrintable(m_services.error())); }

    void capHoldsAndMovesWhileRunning()
    {
        MediaTuning tuning;
        tuning.ceilingKbps = 800;
        Stream stream(tuning);
        QVERIFY(stream.opened);
        const double atCeiling = stream.kbpsOver(3);
        stream.encoder->setVideoKbps(200);
        stream.kbpsOver(1); // the buffer filled at the old rate drains
        const double lowered = stream.kbpsOver(3);
        qInfo("ceiling 800: %.0f kbit/s; lowered to 200: %.0f kbit/s", atCeiling, lowered);
        QVERIFY2(atCeiling > 600 && atCeiling < 800 * 1.2, qPrintable(QString::number(atCeiling)));
        QVERIFY2(lowered > 100 && lowered < 200 * 1.3, qPrintable(QString::number(lowered)));
    }

    void noCapWithoutAdapting()
    {
        MediaTuning tuning;
        tuning.adaptiveRate = false;
        tuning.ceilingKbps = 800;
        Stream stream(tuning);
        QVERIFY(stream.opened);
        stream.encoder->setVideoKbps(200);
        const double free = stream.kbpsOver(3);
        QVERIFY2(free > 2 * 800, qPrintable(QString::number(free)));
    }

    void publishingSocketFound_data()
    {
        QTest::addColumn<bool>("decoy");
        QTest::newRow("its own socket") << false;
        // Another socket of the same send buffer: which is the stream's is not known.
        QTest::newRow("two alike") << true;
    }
    void publishingSocketFound()
    {
        QFETCH(bool, decoy);
        const int other = socket(AF_INET, SOCK_STREAM, 0);
        const int size = 212'987;
        if (decoy)
            setsockopt(other, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        const QString name = decoy ? u"encodeurbis"_s : u"encodeur"_s;
        Stream stream(MediaTuning {},
            MediaConnection::streamUrl(
                MediaConnection::address(m_services.mediaHost()), name, m_services.token(name)));
        QVERIFY(stream.opened);
        QVERIFY(stream.kbpsOver(1) > 0);
        if (decoy)
            QCOMPARE(stream.encoder->unsentBytes(), -1);
        else
            QVERIFY(stream.encoder->unsentBytes() >= 0);
        close(other);
    }

private:
    MediaServices m_services;
};

QTEST_GUILESS_MAIN(TestEncoderRate)
#include "tst_encoderrate.moc"
