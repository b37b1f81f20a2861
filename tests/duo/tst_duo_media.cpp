// Three members' clients, each in a process of its own (velunor-member), with the reference
// server and the media server: a duo with video, sound and text to its end, then the chat
// room with its slots, captions and watchers. A and B publish synthetic cameras told apart by
// their band colour and tone; C has no camera.
#include "localmediaserver.h"
#include "memberprocess.h"
#include "serverprocess.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int Wait = 20000;

const Camera cameraA { u"#ff8000"_s, 440 };
const Camera cameraB { u"#00a0ff"_s, 660 };

/// A member's client in a process of its own.
class Member : public MemberProcess {
public:
    using MemberProcess::MemberProcess;
    bool start(const QUrl &service, const QString &media, const std::optional<Camera> &camera)
    {
        return MemberProcess::start(QStringLiteral(VELUNOR_MEMBER_BIN), service, media, camera);
    }
};

using liveview::hears;
using liveview::lostNotice;
using liveview::showsLive;

/// An area that a member watches through a media server restart, with the camera it shows.
struct Watched {
    Member *member;
    const char *area;
    Camera camera;
};

} // namespace

class TestDuoMedia : public QObject {
    Q_OBJECT

    ServerProcess m_server { { u"--quiet"_s, u"--pwhash"_s, u"min"_s } };
    LocalMediaServer m_media;
    Member m_a { u"Anna"_s }, m_b { u"Bruno"_s }, m_c { u"Chloe"_s };

    /// Stops the media server for a while: each area shows the notice and no picture; once
    /// the server answers again each shows live pictures within 5 s, without the notice.
    void restartMedia(const QList<Watched> &areas)
    {
        m_media.stop();
        for (const Watched &w : areas)
            QTRY_VERIFY_WITH_TIMEOUT(!w.member->area(w.area).value(u"picture"_s).toBool()
                    && w.member->area(w.area).value(u"notice"_s).toString() == lostNotice,
                Wait);
        QTest::qWait(3000);
        QVERIFY(m_media.resume());
        QElapsedTimer back;
        back.start();
        for (const Watched &w : areas) {
            QTRY_VERIFY_WITH_TIMEOUT(showsLive(w.member->area(w.area), w.camera), Wait);
            qInfo("%s: first live picture %lld ms after the media server answered again", w.area,
                qlonglong(back.elapsed()));
            QVERIFY(w.member->area(w.area).value(u"notice"_s).toString() != lostNotice);
        }
        QVERIFY2(back.elapsed() < 5000, qPrintable(QString::number(back.elapsed())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.isRunning(), qPrintable(m_server.error()));
        QVERIFY(m_media.start(m_server.serviceUrl().authority()));
        QVERIFY(m_a.start(m_server.serviceUrl(), m_media.host(), cameraA));
        QVERIFY(m_b.start(m_server.serviceUrl(), m_media.host(), cameraB));
        QVERIFY(m_c.start(m_server.serviceUrl(), m_media.host(), std::nullopt));
    }

    void duo()
    {
        // A asks B from B's contact screen and waits in the lobby; B accepts.
        m_a.send(u"open contact {\"pseudo\":\"Bruno\"}"_s);
        m_a.send(u"call duodemande"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_a.kind(), u"login"_s, Wait);
        m_b.send(u"open messagedirectlive"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_b.rows().contains(u"Anna"_s), Wait);
        m_b.send(u"accept Anna"_s);
        QCOMPARE(m_b.kind(), u"onmedemandeenduo"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_a.kind(), u"duoarea"_s, Wait);

        // Each sees and hears the other, and sees the own camera.
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(m_a.area("uiD"), cameraB), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(m_b.area("uiD"), cameraA), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(hears(m_a.area("uiD"), cameraB), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(hears(m_b.area("uiD"), cameraA), Wait);
        QVERIFY(showsLive(m_a.area("uiC"), cameraA));
        QVERIFY(showsLive(m_b.area("uiC"), cameraB));

        m_a.say(u"Bonjour Bruno"_s);
        m_b.say(u"Salut Anna"_s);
        for (Member *member : { &m_a, &m_b })
            QTRY_VERIFY_WITH_TIMEOUT(member->text("textarea").contains(u"Anna : Bonjour Bruno\n"_s)
                    && member->text("textarea").contains(u"Bruno : Salut Anna\n"_s),
                Wait);
        QVERIFY(m_a.text("textarea").startsWith(u"Duo entre Anna et Bruno\n"_s));

        // The media server restarts: both sides publish and play again by themselves.
        restartMedia({ { &m_a, "uiD", cameraB }, { &m_b, "uiD", cameraA }, { &m_a, "uiC", cameraA },
            { &m_b, "uiC", cameraB } });
        QTRY_VERIFY_WITH_TIMEOUT(hears(m_a.area("uiD"), cameraB), Wait);

        // A leaves with the leave button and sees nothing; B is told once.
        m_a.send(u"call sortirduo"_s);
        QCOMPARE(m_a.kind(), u"login"_s);
        const QString left = u"Votre correspondant est sorti du dio"_s;
        QTRY_COMPARE_WITH_TIMEOUT(m_b.kind(), u"login"_s, Wait);
        QCOMPARE(m_b.alerts().count(left), 1);
        QTest::qWait(3000);
        QCOMPARE(m_b.alerts().count(left), 1);
        QVERIFY(!m_a.alerts().join(u'|').contains(u"sorti"_s));
    }

    void chatRoom()
    {
        for (Member *member : { &m_a, &m_b, &m_c }) {
            member->send(u"open menu"_s);
            member->send(u"call retourchatroom"_s);
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            m_a.rows(), QStringList({ u"Anna"_s, u"Bruno"_s, u"Chloe"_s }), Wait);

        // A watches B in slot 2: pictures only, no sound; B learns that one member watches.
        m_a.send(u"pick Bruno"_s);
        m_a.send(u"call tonton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(m_a.area("uiD"), cameraB), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(m_b.text("nbredepersonnesquimematte"),
            u"1 Personnes te mattent clique ici \n pour voir"_s, Wait);
        QCOMPARE(m_b.text("quitumatte"), u"Anna\n"_s);
        QCOMPARE(m_a.area("uiD").value(u"sounds"_s).toInt(), 0);
        QCOMPARE(m_a.text("textlabeluid"), u"Bruno\n n'a pas activé \n sa webcam"_s);
        // Through a media server restart A's slot plays B again, B publishing again.
        restartMedia({ { &m_a, "uiD", cameraB } });

        // C has no camera: the captions say so and slot 1 shows no picture.
        m_a.send(u"pick Chloe"_s);
        m_a.send(u"call tonton1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_a.text("textlabeluic"), u"Chloe \n  n'a pas de \n webcam"_s, Wait);
        QCOMPARE(m_a.text("textlabeluid"), u"Chloe\n n'a pas de \n webcam"_s);
        QTest::qWait(2000);
        QVERIFY(!m_a.area("uiC").value(u"picture"_s).toBool());
        QVERIFY(showsLive(m_a.area("uiD"), cameraB)); // slot 2 still plays B

        // C, without a camera, watches B; B is watched twice.
        m_c.send(u"pick Bruno"_s);
        m_c.send(u"call tonton1"_s);
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(m_c.area("uiC"), cameraB), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(m_b.text("nbredepersonnesquimematte"),
            u"2 Personnes te mattent clique ici \n pour voir"_s, Wait);
        QStringList watchers = m_b.text("quitumatte").split(u'\n', Qt::SkipEmptyParts);
        watchers.sort();
        QCOMPARE(watchers, QStringList({ u"Anna"_s, u"Chloe"_s }));

        // A leaves by the back key: the menu below; B is watched by C only.
        m_a.send(u"back"_s);
        QCOMPARE(m_a.kind(), u"menu"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_b.text("nbredepersonnesquimematte"),
            u"1 Personnes te mattent clique ici \n pour voir"_s, Wait);
        // B leaves by the back control: his stream ends and C's slot keeps no frozen picture.
        m_b.send(u"call retour"_s);
        QCOMPARE(m_b.kind(), u"menu"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_c.area("uiC").value(u"picture"_s).toBool(), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(m_c.rows(), QStringList { u"Chloe"_s }, Wait);
        m_c.send(u"back"_s);
        QCOMPARE(m_c.kind(), u"menu"_s);
    }
};

QTEST_GUILESS_MAIN(TestDuoMedia)
#include "tst_duo_media.moc"
