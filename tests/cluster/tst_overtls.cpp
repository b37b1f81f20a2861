// Two members' clients against the local stack over TLS, run by overtls.sh while it captures
// the loopback: signed in, a live message, a mail and a short duo stream, all through the
// client's own code. Writes every secret that went over the wire, one a line, to the file
// OVERTLS_SECRETS for the capture to be searched for: letters and digits only, the same in a
// form, a URL and JSON.
#include "app/ops/live.h"
#include "app/ops/mail.h"
#include "app/ops/wire.h"
#include "app/rtmpmedia.h"
#include "cast.h"
#include "mediaconnection.h"
#include "mediascreen.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

class TestOverTls : public QObject {
    Q_OBJECT

    Cast m_cast { QUrl(qEnvironmentVariable("OVERTLS_SERVICE")) };
    const QString m_media = qEnvironmentVariable("OVERTLS_MEDIA");
    // Fresh each run: the cluster keeps its members.
    const QString m_run = QUuid::createUuid().toString(QUuid::Id128).left(8);
    QStringList m_secrets;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cast.server().serviceUrl().scheme() == u"https"_s);
        QVERIFY(m_media.startsWith(u"rtmps://"_s));
    }

    void everythingOnce()
    {
        const Cast::Member aline = signedIn(u"Aline"_s + m_run);
        const Cast::Member basile = signedIn(u"Basile"_s + m_run);
        QVERIFY(!aline.net->token().isEmpty() && !basile.net->token().isEmpty());

        const QString live = u"BonjourEnDirect"_s + m_run;
        m_cast.call(aline, ops::areacontacter(basile.pseudo, live));
        m_secrets << live;
        QTRY_VERIFY_WITH_TIMEOUT(received(basile, live), Cast::Wait);

        const QString mail = u"LettreChiffree"_s + m_run;
        m_cast.call(aline, ops::envoimessage(basile.pseudo, mail, ops::newMailKey()));
        m_secrets << mail;
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_cast.call(basile, ops::recupmessage()).rows.isEmpty(), Cast::Wait);

        // The duo's video: Aline's camera, played by Basile.
        RtmpMediaFactory own({ CameraChoice::Synthetic, { .size = { 320, 240 } } }, aline.net);
        RtmpMediaFactory other({ CameraChoice::None }, basile.net);
        const std::unique_ptr<MediaLink> publisher(own.connection(nullptr));
        const std::unique_ptr<MediaLink> player(other.connection(nullptr));
        for (MediaLink *link : { publisher.get(), player.get() }) {
            QSignalSpy connected(link, &MediaLink::connected);
            link->connectTo(MediaConnection::address(m_media));
            QVERIFY2(connected.wait(Cast::Wait), "no connection over rtmps");
        }
        QVERIFY(publisher->publishCamera(aline.pseudo, nullptr));
        MediaScreen screen;
        QVERIFY(player->play(aline.pseudo, &screen.sink, { 160, 120 }, MediaLink::Sound::LeftOut));
        QTRY_VERIFY_WITH_TIMEOUT(screen.frames >= 10, Cast::Wait);
        publisher->close();
        player->close();
    }

    void cleanupTestCase()
    {
        QFile out(qEnvironmentVariable("OVERTLS_SECRETS"));
        QVERIFY2(out.open(QIODevice::WriteOnly), qPrintable(out.fileName() + out.errorString()));
        out.write(m_secrets.join(u'\n').toUtf8() + '\n');
    }

private:
    /// Registered, then signed in with the password: both carry it, and each answer a token.
    Cast::Member signedIn(const QString &pseudo)
    {
        Cast::Member member = m_cast.join(pseudo);
        m_secrets << QString::fromLatin1(member.net->token());
        const ops::SignIn signIn = m_cast.call(member, ops::loginpseudo(pseudo, u"secret1"_s));
        if (!signIn.usable())
            qWarning("%s was not signed in", qPrintable(pseudo));
        member.net->setToken(signIn.record.value(wire::token).toString().toUtf8());
        m_secrets << u"secret1"_s << QString::fromLatin1(member.net->token());
        return member;
    }

    bool received(const Cast::Member &member, const QString &text)
    {
        for (const Record &row : m_cast.call(member, ops::messages()).rows)
            if (row.value(u"message"_s).toString() == text)
                return true;
        return false;
    }
};

QTEST_MAIN(TestOverTls)
#include "tst_overtls.moc"
