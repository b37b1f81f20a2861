// The published pictures' bit rate cap, on a running encoder written to a file: held at the
// ceiling, lowered between pictures, and absent when the stream does not adapt.
#include "codecs.h"
#include "mediatuning.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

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
    explicit Stream(const MediaTuning &tuning)
    {
        encoder->tuning = tuning;
        QVERIFY(encoder->open(QFile::encodeName(dir.filePath(u"flux.flv"_s)), { 320, 240 },
            frameRate, QAudioFormat()));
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
};

} // namespace

class TestEncoderRate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void capHoldsAndMovesWhileRunning()
    {
        MediaTuning tuning;
        tuning.ceilingKbps = 800;
        Stream stream(tuning);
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
        stream.encoder->setVideoKbps(200);
        const double free = stream.kbpsOver(3);
        QVERIFY2(free > 2 * 800, qPrintable(QString::number(free)));
    }
};

QTEST_GUILESS_MAIN(TestEncoderRate)
#include "tst_encoderrate.moc"
