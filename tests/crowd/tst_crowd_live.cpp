// The demo crowd against the real servers, with one real client in this process (its screens
// made as their views would make them, over HTTP and RTMP): a duo asked of a demo member is
// accepted within the table's delay, plays her camera and shows her line; a live message to
// her is answered; in the chat room a demo member watches the client and shows her camera.
#include "IR/listemessage.h"
#include "app/environment.h"
#include "app/httptransport.h"
#include "app/rtmpmedia.h"
#include "app/screenstack.h"
#include "app/videoarea.h"
#include "cast.h"
#include "crowdprocess.h"
#include "localmediaserver.h"
#include "memberprobe.h"
#include "serverprocess.h"
#include "session/sessionpseudo.h"
#include "views/chatroom2.h"
#include "views/contact.h"
#include "views/coupdecoeur.h"
#include "views/duoarea.h"
#include "views/login.h"
#include "views/menu.h"
#include "views/messagedirectlive.h"
#include "views/textarea.h"

#include <QColor>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int Wait = 20000;
// Quick delays, one phrase of each kind, so that every answer is known.
const QByteArray table = R"({ "seed": 17,
  "defaults": { "answerDelay": [300, 800], "acceptDelay": [300, 800], "acceptChance": 1,
    "askEvery": [0, 0], "lineDelay": [500, 1000], "lines": 1, "duoStay": [120000, 120000],
    "boardEvery": [1000, 2000], "watchDelay": [200, 500], "visitChance": 1,
    "answers": ["Bien reçu {partenaire} !"], "duoLines": ["Coucou {partenaire}, tu me vois ?"],
    "board": ["Bonsoir le salon"], "greetings": ["Bienvenue {partenaire}"] },
  "members": [ { "pseudo": "Lucie", "mark": "#ff8000", "toneHz": 440 },
    { "pseudo": "Paul" }, { "pseudo": "Hugo" },
    { "pseudo": "Camille", "room": true, "mark": "#00a0ff", "toneHz": 660 } ] })";
// The longest the table lets an acceptance take to reach the client: the delay drawn, then
// the count of live messages (every 2 s) and the list, then the lobby's duo watch (every 1 s).
constexpr int AcceptedWithinMs = 800 + 2000 + 1000 + 2000;

Screen *make(const QString &kind)
{
    if (kind == u"login"_s)
        return new login;
    if (kind == u"menu"_s)
        return new menu;
    if (kind == u"contact"_s)
        return new contact;
    if (kind == u"textarea"_s)
        return new textarea;
    if (kind == u"messagedirectlive"_s)
        return new messagedirectlive;
    if (kind == u"duoarea"_s)
        return new duoarea;
    if (kind == u"chatroom2"_s)
        return new chatroom2;
    if (kind == u"coupdecoeur"_s)
        return new coupdecoeur;
    return nullptr;
}

bool near(const QString &seen, const QString &expected)
{
    const QColor a(seen), b(expected);
    return a.isValid() && qAbs(a.red() - b.red()) < 60 && qAbs(a.green() - b.green()) < 60
        && qAbs(a.blue() - b.blue()) < 60;
}

/// The area shows live pictures of that member's camera (its band, a recent time code).
bool showsLive(const AreaProbe *probe, const QString &mark)
{
    const QJsonObject area = probe ? probe->state() : QJsonObject();
    const qint64 age = area.value(u"age"_s).toInteger(-1);
    return area.value(u"picture"_s).toBool() && area.value(u"frames"_s).toInt() >= 3
        && near(area.value(u"mark"_s).toString(), mark) && age >= 0 && age < 3000;
}

} // namespace

class TestCrowdLive : public QObject {
    Q_OBJECT

    ServerProcess m_server { { u"--quiet"_s, u"--pwhash"_s, u"min"_s, u"--demo"_s } };
    LocalMediaServer m_media;
    CrowdProcess m_crowd;
    ScreenHost m_host { make };

    template <typename S> S *current() { return qobject_cast<S *>(m_host.screen.get()); }
    static QString kind() { return ScreenStack::instance().currentKind(); }
    QString text(const char *property) const
    {
        return m_host.screen ? m_host.screen->property(property).toString() : QString();
    }
    /// The live messages from `auteur`, in a list screen opened afresh.
    QStringList messagesFrom(const QString &auteur)
    {
        ScreenStack::instance().open(u"messagedirectlive"_s);
        auto *list = current<messagedirectlive>();
        if (!list || !QTest::qWaitFor([&] { return list->listeconnectes()->isLoaded(); }, Wait))
            return {};
        QStringList out;
        for (const Record &row : list->listeconnectes()->rows())
            if (row.value(u"auteur"_s) == auteur)
                out << row.value(u"message"_s).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.isRunning(), qPrintable(m_server.error()));
        QVERIFY(m_media.start(u"127.0.0.1:%1"_s.arg(m_server.port())));
        QVERIFY2(m_crowd.start(m_server.serviceUrl(), m_media.host(),
                     m_server.dataPath() + u"/demo-credentials.txt"_s, table),
            qPrintable(m_crowd.error()));
        QStringList members = m_crowd.members();
        members.sort();
        QCOMPARE(members, QStringList({ u"Camille"_s, u"Hugo"_s, u"Lucie"_s, u"Paul"_s }));

        auto net = std::make_shared<HttpTransport>(m_server.serviceUrl());
        Environment::instance().install(net, std::make_shared<QtScheduler>(),
            { m_server.serviceUrl(), m_media.host(), u"Velunor"_s });
        Environment::instance().installMedia(std::make_shared<RtmpMediaFactory>(CameraChoice {
            CameraChoice::Synthetic, { .size = { 320, 240 }, .mark = QColor(255, 0, 255) } }));
        ops::NewMember zoe = Cast::newcomer(u"Zoe"_s, u"2"_s);
        zoe.cherche = u"1"_s;
        std::unique_ptr<Reply> reply(net->send(ops::insertioninscrits(zoe).request));
        QSignalSpy finished(reply.get(), &Reply::finished);
        QVERIFY(finished.wait(Wait));
        QVERIFY(sessionpseudo::instance().ouvrirSession(
            results::jsonObject(finished.first().first().toByteArray())));
        connect(&ScreenStack::instance(), &ScreenStack::navigated, this, [this] { m_host.host(); });
    }

    void cleanupTestCase()
    {
        ScreenStack::instance().reset();
        m_host.clear();
        Environment::instance().release();
    }

    void duoAccepted()
    {
        // Asked a second time once the first duo is over, she accepts again.
        for (int duo = 1; duo <= 2; ++duo) {
            ScreenStack::instance().open(u"contact"_s, { { u"pseudo"_s, u"Lucie"_s } });
            current<contact>()->duodemande();
            QTRY_COMPARE_WITH_TIMEOUT(kind(), u"login"_s, Wait);
            QTRY_COMPARE_WITH_TIMEOUT(kind(), u"duoarea"_s, AcceptedWithinMs);

            // Her synthetic camera plays in the partner's area; her line comes in the
            // conversation.
            QTRY_VERIFY_WITH_TIMEOUT(showsLive(m_host.probes[u"uiD"_s].get(), u"#ff8000"_s), Wait);
            QTRY_VERIFY_WITH_TIMEOUT(
                text("textarea").contains(u"Lucie : Coucou Zoe, tu me vois ?\n"_s), Wait);
            current<duoarea>()->sortirduo();
            QCOMPARE(kind(), u"login"_s);
        }
    }

    void liveMessageAnswered()
    {
        ScreenStack::instance().open(u"contact"_s, { { u"pseudo"_s, u"Lucie"_s } });
        current<contact>()->infoconnecte();
        QTRY_COMPARE_WITH_TIMEOUT(kind(), u"textarea"_s, Wait);
        current<textarea>()->envoimess(u"Bonjour Lucie"_s);
        QCOMPARE(kind(), u"login"_s);
        const QString expected = u"Bien reçu Zoe !<br>Message precedent de Zoe:Bonjour Lucie<br>"_s;
        QTRY_VERIFY_WITH_TIMEOUT(messagesFrom(u"Lucie"_s).contains(expected), Wait);
        // Answered once: the message answered goes from her list, so no second answer comes.
        QTest::qWait(3000);
        QCOMPARE(messagesFrom(u"Lucie"_s).count(expected), 1);
    }

    void profileVisited()
    {
        // Lucie, written to, had a look at the client's profile: the crushes and visits say so.
        const auto visitors = [this] {
            ScreenStack::instance().open(u"coupdecoeur"_s);
            QStringList out;
            QTest::qWait(500);
            for (const QVariant &entry : current<coupdecoeur>()->conteneur())
                out << entry.toMap().value(u"texte"_s).toString().section(u'\n', 0, 0);
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(visitors().contains(u"Lucie"_s), Wait);
    }

    void chatRoom()
    {
        ScreenStack::instance().open(u"menu"_s);
        current<menu>()->retourchatroom();
        QCOMPARE(kind(), u"chatroom2"_s);
        // Camille, in the room, watches the client and writes on the board.
        QTRY_COMPARE_WITH_TIMEOUT(text("nbredepersonnesquimematte"),
            u"1 Personnes te mattent clique ici \n pour voir"_s, Wait);
        QCOMPARE(text("quitumatte"), u"Camille\n"_s);
        QTRY_VERIFY_WITH_TIMEOUT(text("areatext").contains(u"Camille :Bonsoir le salon\n"_s), Wait);
        current<chatroom2>()->onListEvent(u"click_contact"_s, { { u"pseudo"_s, u"Camille"_s } });
        current<chatroom2>()->tonton1();
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(m_host.probes[u"uiC"_s].get(), u"#00a0ff"_s), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(
            text("textlabeluic"), u"Camille \n n'a pas activé \n sa webcam"_s, Wait);
    }

    void cameraBackAfterMediaRestart()
    {
        // The client leaves the room, the media server is down a while: Camille, who tries
        // again every second, publishes again once it is back.
        ScreenStack::instance().open(u"menu"_s);
        m_media.stop();
        QTest::qWait(2500);
        QVERIFY(m_media.resume());
        current<menu>()->retourchatroom();
        auto *room = current<chatroom2>();
        room->onListEvent(u"click_contact"_s, { { u"pseudo"_s, u"Camille"_s } });
        // The slot plays once the client's own connection is up.
        auto *slot = m_host.screen->property("uiC").value<VideoArea *>();
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!slot->hasStream())
                    room->tonton1();
                return slot->hasStream();
            },
            Wait));
        QTRY_VERIFY_WITH_TIMEOUT(showsLive(m_host.probes[u"uiC"_s].get(), u"#00a0ff"_s), Wait);
    }
};

QTEST_MAIN(TestCrowdLive)
#include "tst_crowd_live.moc"
