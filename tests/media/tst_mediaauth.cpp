// Who may publish and play: the media server asks the reference server about every stream,
// with the session token that the stream's address carries.
#include "incomingstream.h"
#include "mediaconnection.h"
#include "mediascreen.h"
#include "mediaservices.h"
#include "outgoingstream.h"
#include "syntheticsource.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int waitMs = 8000;
// How long a player is given to show that nothing comes.
constexpr int silenceMs = 2500;
const QColor annaMark(255, 128, 0);
const QColor otherMark(0, 160, 255);
const QByteArray forged(64, 'a');

/// What this process and the servers it starts write to the standard error (FFmpeg's reports,
/// the servers' logs) between start() and stop().
class StderrCapture {
public:
    bool start()
    {
        std::fflush(stderr);
        if (!m_file.open())
            return false;
        m_saved = dup(STDERR_FILENO);
        return m_saved >= 0 && dup2(m_file.handle(), STDERR_FILENO) >= 0;
    }
    /// Puts the standard error back and writes there what it got too.
    QByteArray stop()
    {
        if (m_saved < 0)
            return {};
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        m_file.seek(0);
        QByteArray text = m_file.readAll();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        return text;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Streams log from their own threads, two refused ones at the same moment.
QMutex qtLinesMutex;
QStringList qtLines;
QtMessageHandler previousHandler = nullptr;

void keepLine(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        const QMutexLocker lock(&qtLinesMutex);
        qtLines << text;
    }
    previousHandler(type, context, text);
}

} // namespace

class TestMediaAuth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(u"velunor.*=true"_s);
        previousHandler = qInstallMessageHandler(keepLine);
        // Before the servers start: they inherit it.
        QVERIFY(m_capture.start());
        QVERIFY2(m_services.start(false), qPrintable(m_services.error()));
        for (const QString &pseudo : { u"Anna"_s, u"Bruno"_s, u"Chloe"_s, u"Denis"_s })
            QVERIFY(!m_services.token(pseudo).isEmpty());
        m_revoked = m_services.token(u"Denis"_s);
        QVERIFY(m_services.signOut(m_revoked));
        // Anna is on camera under her own name throughout.
        m_anna = connected(u"Anna"_s);
        OutgoingStream *own = m_anna->publish(u"Anna"_s, &m_annaCamera);
        QVERIFY(own);
        QVERIFY(QSignalSpy(own, &OutgoingStream::publishing).wait(waitMs));
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void anotherNameRefusedWhileTheOwnPlays()
    {
        // Bruno watches Anna, then publishes under her name and under Chloe's, who is not on
        // camera: both refused, while Anna's pictures go on and his own name publishes.
        const auto bruno = connected(u"Bruno"_s);
        MediaScreen annaSeen, chloeSeen;
        QVERIFY(bruno->play(u"Anna"_s, &annaSeen.sink, { 160, 120 }));
        QTRY_VERIFY_WITH_TIMEOUT(annaSeen.frames >= 3 && annaSeen.shows(annaMark), waitMs);

        SyntheticSource asAnnaCamera({ .size = { 320, 240 }, .mark = otherMark });
        SyntheticSource asChloeCamera({ .size = { 320, 240 }, .mark = otherMark });
        OutgoingStream *asAnna = bruno->publish(u"Anna"_s, &asAnnaCamera);
        OutgoingStream *asChloe = bruno->publish(u"Chloe"_s, &asChloeCamera);
        QSignalSpy asAnnaPublishing(asAnna, &OutgoingStream::publishing);
        QSignalSpy asChloePublishing(asChloe, &OutgoingStream::publishing);
        QSignalSpy asAnnaStopped(asAnna, &OutgoingStream::stopped);
        QVERIFY(QSignalSpy(asChloe, &OutgoingStream::stopped).wait(waitMs));
        QVERIFY(asAnnaStopped.size() == 1 || asAnnaStopped.wait(waitMs));
        QVERIFY(m_anna->play(u"Chloe"_s, &chloeSeen.sink, { 160, 120 }));

        const int before = annaSeen.frames;
        QTest::qWait(silenceMs);
        QCOMPARE(asAnnaPublishing.size(), 0);
        QCOMPARE(asChloePublishing.size(), 0);
        QCOMPARE(chloeSeen.frames, 0);
        // Anna's pictures go on, as fast as this machine carries them.
        QTRY_VERIFY_WITH_TIMEOUT(annaSeen.frames > before + 10, waitMs);
        QVERIFY(annaSeen.shows(annaMark));

        SyntheticSource ownCamera({ .size = { 320, 240 }, .mark = otherMark });
        OutgoingStream *own = bruno->publish(u"Bruno"_s, &ownCamera);
        QVERIFY(QSignalSpy(own, &OutgoingStream::publishing).wait(waitMs));
    }

    void addresses_data()
    {
        // Streams opened by hand on addresses a client could craft: the name as it travels
        // (percent-encoded), then the query.
        QTest::addColumn<bool>("publish");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<bool>("allowed");
        const QByteArray bruno = "token=" + m_services.token(u"Bruno"_s);
        const QByteArray chloe = "token=" + m_services.token(u"Chloe"_s);
        QTest::addRow("publish, no token") << true << "Chloe"_ba << QByteArray() << false;
        QTest::addRow("publish, forged token") << true << "Chloe"_ba
                                               << "token=" + forged << false;
        QTest::addRow("publish, revoked token") << true << "Denis"_ba
                                                << "token=" + m_revoked << false;
        QTest::addRow("publish, another member's name") << true << "Chloe"_ba << bruno << false;
        QTest::addRow("publish, own name in another case") << true << "chloe"_ba << chloe << false;
        // nginx appends the query as it came, after its own `name` field.
        QTest::addRow("publish, a second name in the query") << true << "Chloe"_ba
                                                             << "name=Bruno&" + bruno << false;
        // After the refusals: Chloe's stream, if it lingered, would refuse the others too.
        QTest::addRow("publish, own name") << true << "Chloe"_ba << chloe << true;
        QTest::addRow("play, signed-in member") << false << "Anna"_ba << bruno << true;
        QTest::addRow("play, no token") << false << "Anna"_ba << QByteArray() << false;
        QTest::addRow("play, forged token") << false << "Anna"_ba
                                            << "token=" + forged << false;
        QTest::addRow("play, revoked token") << false << "Anna"_ba
                                             << "token=" + m_revoked << false;
    }

    void addresses()
    {
        QFETCH(bool, publish);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, query);
        QFETCH(bool, allowed);
        QByteArray url = MediaConnection::address(m_services.mediaHost()).toUtf8() + '/' + name;
        if (!query.isEmpty())
            url += '?' + query;
        if (publish) {
            SyntheticSource camera({ .size = { 160, 120 }, .mark = otherMark });
            OutgoingStream stream(url, QString::fromUtf8(name), &camera);
            QSignalSpy publishing(&stream, &OutgoingStream::publishing);
            QSignalSpy stopped(&stream, &OutgoingStream::stopped);
            QTRY_VERIFY_WITH_TIMEOUT(!publishing.isEmpty() || !stopped.isEmpty(), waitMs);
            QCOMPARE(!publishing.isEmpty(), allowed);
            QCOMPARE(!stopped.isEmpty(), !allowed);
        } else {
            MediaScreen screen;
            IncomingStream stream(url, QString::fromUtf8(name), &screen.sink, { 160, 120 },
                IncomingStream::Sound::LeftOut);
            QSignalSpy stopped(&stream, &IncomingStream::stopped);
            QTRY_VERIFY_WITH_TIMEOUT(screen.frames > 0 || !stopped.isEmpty(), waitMs);
            QCOMPARE(screen.frames > 0, allowed);
            QCOMPARE(!stopped.isEmpty(), !allowed);
        }
    }

    void tokensNeverLogged()
    {
        // Last: what was logged while every stream above came and went.
        const QByteArray written = m_capture.stop();
        const QByteArray media = m_services.media().log();
        const QByteArray qt = [] {
            const QMutexLocker lock(&qtLinesMutex);
            return qtLines.join(u'\n').toUtf8();
        }();
        // The logs saw the streams: the server its questions, the client the refused ones.
        QVERIFY(written.contains("/media/publish") && written.contains("/media/play"));
        QVERIFY(qt.contains("cannot publish") && qt.contains("Chloe"));
        QVERIFY(media.contains("start worker"));
        QList<QByteArray> tokens { forged, m_revoked };
        for (const QString &pseudo : { u"Anna"_s, u"Bruno"_s, u"Chloe"_s })
            tokens << m_services.token(pseudo);
        for (const QByteArray &token : tokens) {
            QVERIFY(!written.contains(token));
            QVERIFY(!media.contains(token));
            QVERIFY(!qt.contains(token));
        }
    }

private:
    std::unique_ptr<MediaConnection> connected(const QString &pseudo)
    {
        auto connection = std::make_unique<MediaConnection>();
        QSignalSpy success(connection.get(), &MediaConnection::connected);
        connection->connectTo(
            MediaConnection::address(m_services.mediaHost()), m_services.token(pseudo));
        if (!success.wait(waitMs))
            qFatal("no connection to the media server");
        return connection;
    }

    StderrCapture m_capture;
    MediaServices m_services;
    QByteArray m_revoked;
    SyntheticSource m_annaCamera { { .size = { 320, 240 }, .mark = annaMark } };
    std::unique_ptr<MediaConnection> m_anna;
};

QTEST_MAIN(TestMediaAuth)
#include "tst_mediaauth.moc"
