#include "incomingstream.h"
#include "mediaconnection.h"
#include "mediascreen.h"
#include "mediaservices.h"
#include "outgoingstream.h"
#include "syntheticsource.h"
#include "timecode.h"

#include <QCameraDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <QVideoSink>

#include <memory>

using namespace Qt::StringLiterals;

static constexpr int connectTimeoutMs = 5000;
static constexpr int firstFrameTimeoutMs = 8000;
// How long a player is given to show that nothing comes.
static constexpr int silenceMs = 2500;

/// Whether a shared object whose file name holds `name` is mapped in this process.
static bool mapped(const char *name)
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

/// Streams published and played through the real media server, each publisher under his own
/// pseudonym; "spectateur" plays the streams of the others.
class TestMediaStreams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_services.start(), qPrintable(m_services.error())); }

    // First of all: until a stream is made, nothing of the codecs' libraries is mapped.
    void codecsLoadWithTheFirstStream()
    {
        QVERIFY(!mapped("libavcodec"));
        QVERIFY(!mapped("libx264"));
        const auto publisher = connected(u"membrea"_s);
        SyntheticSource source({ .size = { 160, 120 } });
        OutgoingStream *published = publisher->publish(u"membrea"_s, &source);
        QVERIFY(published);
        QSignalSpy publishing(published, &OutgoingStream::publishing);
        QVERIFY(publishing.wait(connectTimeoutMs));
        QVERIFY(mapped("libavcodec"));
        QVERIFY(mapped("libx264"));
    }

    void publishedStreamPlaysBack_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("joinAfterMs");
        QTest::addRow("smaller, from the start") << QSize(160, 120) << 0;
        // Past the first key picture: the player must still find the video stream.
        QTest::addRow("larger, joining a running stream") << QSize(640, 360) << 1100;
    }

    void publishedStreamPlaysBack()
    {
        QFETCH(QSize, size);
        QFETCH(int, joinAfterMs);
        const auto publisher = connected(u"membrea"_s);
        const auto player = connected(u"spectateur"_s);
        SyntheticSource source({ .size = { 320, 240 } });
        OutgoingStream *published = publisher->publish(u"membrea"_s, &source);
        QVERIFY(published);
        QSignalSpy publishing(published, &OutgoingStream::publishing);
        QVERIFY(publishing.wait(connectTimeoutMs));
        QTest::qWait(joinAfterMs);
        MediaScreen screen;
        IncomingStream *stream = player->play(u"membrea"_s, &screen.sink, size);
        QVERIFY(stream);
        QSignalSpy sound(stream, &IncomingStream::soundReceived);
        QTRY_VERIFY_WITH_TIMEOUT(screen.frames >= 3, firstFrameTimeoutMs);

        QCOMPARE(screen.last.size(), size);
        const QImage picture = screen.last.toImage();
        // The time code reads back and is recent: this is the live pattern, not a stale one.
        const auto code = TimeCode::read(picture);
        QVERIFY(code);
        const qint64 age = TimeCode::elapsed(*code, TimeCode::now());
        QVERIFY2(age >= 0 && age < 3000, qPrintable(QString::number(age)));
        // Second colour bar: yellow.
        const QColor bar = picture.pixelColor(size.width() * 3 / 14, size.height() * 3 / 10);
        QVERIFY2(bar.red() > 180 && bar.green() > 180 && bar.blue() < 90, qPrintable(bar.name()));

        QVERIFY(!sound.empty() || sound.wait(connectTimeoutMs));
        const auto buffer = sound.last().first().value<QAudioBuffer>();
        QCOMPARE(buffer.format().sampleRate(), SyntheticSource::sampleRate);
        QCOMPARE(buffer.format().channelCount(), 1);
        QVERIFY(peak(buffer) > 2000);
    }

    void namesStayApart()
    {
        // A name is text: none of its characters may change which stream the media server
        // takes or serves. nginx would read "?..." as the query: "zoe" with a token of the
        // player's own, which the service takes for a player's.
        const auto publisher = connected(u"zoe"_s);
        const auto player = connected(u"spectateur"_s);
        SyntheticSource source({ .size = { 160, 120 } }), aside({ .size = { 160, 120 } });
        OutgoingStream *published = publisher->publish(u"zoe"_s, &source);
        QVERIFY(QSignalSpy(published, &OutgoingStream::publishing).wait(connectTimeoutMs));
        // Not the member's own name, so not published.
        OutgoingStream *other = publisher->publish(u"zoe?x=1"_s, &aside);
        QVERIFY(QSignalSpy(other, &OutgoingStream::stopped).wait(connectTimeoutMs));
        MediaScreen same, queried, accented;
        QVERIFY(player->play(u"zoe"_s, &same.sink, { 160, 120 }));
        const QString query
            = u"zoe?token=%1&x="_s.arg(QString::fromLatin1(m_services.token(u"spectateur"_s)));
        QVERIFY(player->play(query, &queried.sink, { 160, 120 }));
        QVERIFY(player->play(u"zoé"_s, &accented.sink, { 160, 120 }));
        QTRY_VERIFY_WITH_TIMEOUT(same.frames > 0, firstFrameTimeoutMs);
        QTest::qWait(silenceMs);
        QCOMPARE(queried.frames, 0);
        QCOMPARE(accented.frames, 0);
    }

    void closingOrderAndServerForgets()
    {
        const auto member = connected(u"ordre"_s);
        SyntheticSource source;
        OutgoingStream *published = member->publish(u"ordre"_s, &source);
        MediaScreen own;
        IncomingStream *played = member->play(u"ordre"_s, &own.sink, { 160, 120 });
        QVERIFY(published && played);
        QSignalSpy playing(played, &IncomingStream::playing);
        QVERIFY(playing.wait(firstFrameTimeoutMs));

        QStringList order;
        connect(published, &OutgoingStream::closed, this, [&] { order << u"published"_s; });
        connect(played, &IncomingStream::closed, this, [&] { order << u"played"_s; });
        connect(member.get(), &MediaConnection::closed, this, [&] { order << u"connection"_s; });
        member->close();
        QCOMPARE(order, QStringList({ u"published"_s, u"played"_s, u"connection"_s }));

        // Once closed the stream is gone from the server: a new player gets nothing.
        const int shown = own.frames;
        const auto late = connected(u"spectateur"_s);
        MediaScreen screen;
        QVERIFY(late->play(u"ordre"_s, &screen.sink, { 160, 120 }));
        QVERIFY(!QSignalSpy(&screen.sink, &QVideoSink::videoFrameChanged).wait(silenceMs));
        QCOMPARE(own.frames, shown);
        late->close();
    }

    void markToneAndSoundLeftOut()
    {
        // Two sources told apart by their band and tone; a player that leaves the sound out
        // still shows the pictures but hears nothing.
        const auto publisher = connected(u"marque"_s);
        const auto player = connected(u"spectateur"_s);
        SyntheticSource source(
            { .size = { 320, 240 }, .toneHz = 660, .mark = QColor(255, 128, 0) });
        OutgoingStream *published = publisher->publish(u"marque"_s, &source);
        QVERIFY(published);
        QVERIFY(QSignalSpy(published, &OutgoingStream::publishing).wait(connectTimeoutMs));
        MediaScreen heard, silent;
        IncomingStream *withSound = player->play(u"marque"_s, &heard.sink, { 160, 120 });
        IncomingStream *without
            = player->play(u"marque"_s, &silent.sink, { 160, 120 }, IncomingStream::Sound::LeftOut);
        QSignalSpy sound(withSound, &IncomingStream::soundReceived);
        QSignalSpy noSound(without, &IncomingStream::soundReceived);
        QTRY_VERIFY_WITH_TIMEOUT(heard.frames >= 3 && silent.frames >= 3, firstFrameTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(sound.size() >= 10, connectTimeoutMs);

        const QImage picture = silent.last.toImage();
        const QColor band = picture.pixelColor(SyntheticSource::markBand(picture.size()).center());
        QVERIFY2(band.red() > 200 && band.green() > 90 && band.green() < 170 && band.blue() < 80,
            qPrintable(band.name()));
        const auto buffer = sound.last().first().value<QAudioBuffer>();
        const double hz = frequency(buffer);
        QVERIFY2(qAbs(hz - 660) < 40, qPrintable(QString::number(hz)));
        QCOMPARE(noSound.size(), 0);
    }

    void playerBeforePublisher()
    {
        // A duo's recipient plays the requester's stream before the requester's screen is up.
        const auto publisher = connected(u"tardif"_s);
        const auto player = connected(u"spectateur"_s);
        MediaScreen early;
        IncomingStream *stream = player->play(u"tardif"_s, &early.sink, { 160, 120 });
        QVERIFY(stream);
        QTest::qWait(1500);
        SyntheticSource source({ .size = { 320, 240 } });
        QVERIFY(publisher->publish(u"tardif"_s, &source));
        QTRY_VERIFY_WITH_TIMEOUT(early.frames >= 3, firstFrameTimeoutMs);
    }

    void nothingToPublish()
    {
        const auto member = connected(u"sansvideo"_s);
        SyntheticSource soundOnly({ .video = false });
        QVERIFY(!member->publish(u"sansvideo"_s, &soundOnly));
        if (!QMediaDevices::videoInputs().isEmpty())
            QSKIP("this machine has a camera");
        QVERIFY(!member->publishCamera(u"sansvideo"_s));
    }

private:
    /// A connection of the member `pseudo`.
    std::unique_ptr<MediaConnection> connected(const QString &pseudo)
    {
        const QByteArray token = m_services.token(pseudo);
        if (token.isEmpty())
            qFatal("no member %s", qPrintable(pseudo));
        auto connection = std::make_unique<MediaConnection>();
        QSignalSpy success(connection.get(), &MediaConnection::connected);
        connection->connectTo(MediaConnection::address(m_services.mediaHost()), token);
        if (!success.wait(connectTimeoutMs))
            qFatal("no connection to the media server");
        return connection;
    }

    /// The tone's frequency from the sign changes of one buffer.
    static double frequency(const QAudioBuffer &buffer)
    {
        const auto *samples = buffer.constData<qint16>();
        int changes = 0;
        for (qsizetype i = 1; i < buffer.sampleCount(); ++i)
            changes += (samples[i - 1] < 0) != (samples[i] < 0);
        return changes / 2.0 * buffer.format().sampleRate() / double(buffer.sampleCount());
    }

    static int peak(const QAudioBuffer &buffer)
    {
        const auto *samples = buffer.constData<qint16>();
        int highest = 0;
        for (qsizetype i = 0; i < buffer.sampleCount(); ++i)
            highest = qMax(highest, qAbs(int(samples[i])));
        return highest;
    }

    MediaServices m_services;
};

QTEST_MAIN(TestMediaStreams)
#include "tst_mediastreams.moc"
