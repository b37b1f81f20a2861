/*
 * Runs the two duo screens against fake network, media and clock, so that time passes and servers
 * answer when a test says so. Each test builds a Duo, which opens the screen on top of its opener,
 * then lets the connection succeed or not, advances the clock to release the polls, and answers
 * them. Results are read from the media log, the requests sent, the alerts and the screen stack.
 * Alerts, stack and pseudo are reached through singletons, while the fakes belong to the Duo's
 * environment.
 */
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/duoarea.h"
#include "views/onmedemandeenduo.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString address = u"connect rtmp://127.0.0.1/mivra/enregistrements"_s;
// Each is sent once per second of clock time, in this order.
const QStringList polls { u"quitter2duo"_s, u"conversationduo"_s, u"deconnexionduo"_s };

/// One duo screen of either twin, as its opener leaves it: the lobby or the message list below.
struct Duo {
    // Declared before the screen so that it is destroyed after it: members go in reverse order,
    // and the screen uses the environment's fakes.
    TestEnv env;
    std::unique_ptr<DuoScreen> screen;

    // The opener must be on the stack first, since back() returns to it. Paul is the partner in
    // both cases, passed as destinataire to one screen and as auteur to the other.
    explicit Duo(const QString &kind)
    {
        sessionpseudo::instance().setPseudo(u"Lea"_s);
        if (kind == u"duoarea"_s) {
            ScreenStack::instance().open(u"login"_s);
            screen.reset(env.open<duoarea>(kind,
                { { u"duoaccepte"_s, u"2"_s }, { u"destinataire"_s, u"Paul"_s },
                    { u"indicedestinataire"_s, u"5"_s } }));
        } else {
            ScreenStack::instance().open(u"messagedirectlive"_s);
            screen.reset(env.open<onmedemandeenduo>(kind,
                { { u"auteur"_s, u"Paul"_s }, { u"message"_s, u"Paul vous a demande en duo"_s },
                    { u"photo"_s, u"http://x/p.jpg"_s }, { u"indice"_s, u"0"_s } }));
        }
    }
    // Forgets the requests sent so far, so later counts start from zero, but keeps the media log.
    // With a camera that log then holds connect, publish and play, which is why tests read it from
    // mid(3).
    void connect()
    {
        env.media->last()->succeed();
        env.net->clear();
    }
    QStringList alerts() const
    {
        QStringList out;
        for (Alert *a : AlertHost::instance().alerts())
            out << a->message();
        return out;
    }
};

// The kind column makes a test function run once for each screen, with a fresh Duo each time.
void addTwinRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("duoarea") << u"duoarea"_s;
    QTest::newRow("onmedemandeenduo") << u"onmedemandeenduo"_s;
}

} // namespace

class TestDuoScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startUpTimersAndStreams_data() { addTwinRows(); }
    void startUpTimersAndStreams()
    {
        QFETCH(QString, kind);
        Duo duo(kind);
        QCOMPARE(duo.screen->partenaire(), u"Paul"_s);
        QCOMPARE(duo.env.media->log, QStringList { address });
        // Opening sends nothing by itself; the first polls come with the first second of clock
        // time.
        QVERIFY(duo.env.net->names().isEmpty());
        // The timers do not wait for the connection, and the duo sends no deconnexion.
        duo.env.clock->advance(3000);
        for (const QString &name : polls) {
            QCOMPARE(duo.env.net->count(name), 3);
            QCOMPARE(duo.env.net->param(*duo.env.net->last(name), u"partenaire"_s), u"Paul"_s);
        }
        QCOMPARE(duo.env.net->sent().size(), 9);

        // Set before the connection succeeds, because the size goes into the play request: 400x300
        // here, 320x240 where a test sets none.
        duo.screen->uiD()->setSize({ 400, 300 });
        duo.connect();
        QCOMPARE(duo.env.media->log,
            QStringList({ address, u"publish Lea"_s, u"play Paul sound 400x300"_s }));
        // No picture until the partner's frames come, and none once they stop.
        VideoArea *partner = duo.screen->uiD();
        QVERIFY(!partner->hasPicture());
        QCOMPARE(partner->notice(), u"En attente de la vidéo de Paul"_s);
        duo.env.media->stream(u"play Paul sound 400x300"_s)->setShowing(true);
        QVERIFY(partner->hasPicture());
        duo.env.media->stream(u"play Paul sound 400x300"_s)->setShowing(false);
        QVERIFY(!partner->hasPicture());
        QVERIFY(duo.screen->uiC()->hasStream());
    }

    void conversation()
    {
        Duo duo(u"duoarea"_s);
        // The steps run in order on one screen, so each expected text depends on the answers
        // before it. An answer that is not an array, or has fewer than two elements, leaves the
        // text as it was; from two on, it replaces the text, one line per element.
        const struct {
            QByteArray answer;
            QString shown;
        } steps[] = {
            { R"([{"message":"Duo entre Lea et Paul"}])", {} }, // one element is not shown
            { R"([{"message":"Duo entre Lea et Paul"},{"message":"Lea : salut"}])",
                u"Duo entre Lea et Paul\nLea : salut\n"_s },
            { "[]", u"Duo entre Lea et Paul\nLea : salut\n"_s },
            { R"({"message":"pas un tableau"})", u"Duo entre Lea et Paul\nLea : salut\n"_s },
            { "<html>", u"Duo entre Lea et Paul\nLea : salut\n"_s },
            { R"([{"message":"Paul : seul"}])", u"Duo entre Lea et Paul\nLea : salut\n"_s },
            // Replaced whole, each line as the server gives it.
            { R"([{"message":"a"},{"message":"Paul : <b>x</b>"},{"message":2}])",
                u"a\nPaul : <b>x</b>\n2\n"_s },
        };
        for (const auto &step : steps) {
            // A second of clock time sends a new conversationduo request for the step to answer.
            duo.env.clock->advance(1000);
            QVERIFY(duo.env.net->reply(u"conversationduo"_s, step.answer));
            QCOMPARE(duo.screen->conversation(), step.shown);
        }
    }

    void sendingALine()
    {
        Duo duo(u"onmedemandeenduo"_s);
        // With the input still empty, nothing is sent.
        duo.screen->envoimessage();
        QVERIFY(duo.env.net->names().isEmpty());
        duo.screen->setTextinput(u"salut, ça va ?"_s);
        duo.screen->envoimessage();
        QCOMPARE(duo.env.net->names(), QStringList { u"envoimessageduo"_s });
        const auto &sent = *duo.env.net->last(u"envoimessageduo"_s);
        QCOMPARE(duo.env.net->param(sent, u"partenaire"_s), u"Paul"_s);
        QCOMPARE(duo.env.net->param(sent, u"message"_s), u"salut, ça va ?"_s);
        QVERIFY(duo.screen->textinput().isEmpty());
        // The line shows only through a later conversationduo answer.
        QVERIFY(duo.screen->conversation().isEmpty());
        QVERIFY(duo.alerts().isEmpty());
    }

    void partnerDeparture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message"); // empty: the duo goes on
        // Six answers for each of two screens make twelve rows, named like "duoarea, text 1".
        for (const char *kind : { "duoarea", "onmedemandeenduo" }) {
            const QString left = QString::fromLatin1(kind) == u"duoarea"_s
                ? u"Votre correspondant est sorti du duo"_s
                : u"Votre correspondant est sorti du dio"_s;
            const auto row = [&](const char *name, const QByteArray &answer, const QString &m) {
                QTest::addRow("%s, %s", kind, name) << QString::fromLatin1(kind) << answer << m;
            };
            // 0, 2, a missing key and text that is not JSON keep the duo going; 1 ends it, as a
            // number or as a string.
            row("0", R"({"duoaccepte":0})", {});
            row("2", R"({"duoaccepte":2})", {});
            row("absent", "{}", {});
            row("not JSON", "ok", {});
            row("1", R"({"duoaccepte":1})", left);
            row("text 1", R"({"duoaccepte":"1"})", left);
        }
    }
    void partnerDeparture()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        Duo duo(kind);
        duo.connect();
        const int depth = ScreenStack::instance().depth();
        duo.env.clock->advance(2000); // two quitter2duo on their way
        QVERIFY(duo.env.net->reply(u"quitter2duo"_s, answer));
        if (message.isEmpty()) {
            QVERIFY(duo.alerts().isEmpty());
            QCOMPARE(ScreenStack::instance().currentKind(), kind);
            // The duo goes on polling: two requests before the answer and one after make three.
            duo.env.clock->advance(1000);
            QCOMPARE(duo.env.net->count(u"quitter2duo"_s), 3);
            return;
        }
        QCOMPARE(duo.alerts(), QStringList { message });
        QCOMPARE(AlertHost::instance().alerts().first()->width(), 200);
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        QVERIFY(ScreenStack::instance().currentData().isEmpty());
        // Login is opened on top of the duo, not returned to, so the stack grows by one.
        QCOMPARE(ScreenStack::instance().depth(), depth + 1);
        QCOMPARE(duo.env.media->log.mid(3),
            QStringList({ u"close play Paul"_s, u"close publish Lea"_s, u"close connection"_s }));
        // The member who stays tells the server nothing; the later answer is not acted upon.
        QCOMPARE(duo.env.net->count(u"quitterduo"_s), 0);
        // Two requests were out and one has been answered. The other no longer takes an answer, so
        // a second departure cannot raise a second alert.
        QVERIFY(!duo.env.net->reply(u"quitter2duo"_s, R"({"duoaccepte":1})"));
        duo.env.clock->advance(3000);
        QCOMPARE(duo.alerts().size(), 1);
        // Two seconds of polling before the answer, and none from the three seconds after it.
        QCOMPARE(duo.env.net->names(),
            QStringList({ u"quitter2duo"_s, u"conversationduo"_s, u"deconnexionduo"_s,
                u"quitter2duo"_s, u"conversationduo"_s, u"deconnexionduo"_s }));
    }

    void leaving_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("backKey");
        QTest::addColumn<QString>("shownNext");
        // For duoarea login comes next either way, but by different roads: the button opens a new
        // one on top, the back key uncovers the opener. The depth check tells them apart.
        QTest::newRow("duoarea, leave button") << u"duoarea"_s << false << u"login"_s;
        QTest::newRow("duoarea, back key") << u"duoarea"_s << true << u"login"_s;
        QTest::newRow("onmedemandeenduo, leave button")
            << u"onmedemandeenduo"_s << false << u"login"_s;
        QTest::newRow("onmedemandeenduo, back key")
            << u"onmedemandeenduo"_s << true << u"messagedirectlive"_s;
    }
    void leaving()
    {
        QFETCH(QString, kind);
        QFETCH(bool, backKey);
        QFETCH(QString, shownNext);
        Duo duo(kind);
        duo.connect();
        const int depth = ScreenStack::instance().depth();
        // quitterduo is on its way before the partner's stream closes.
        bool toldFirst = false;
        // Requests and media events are kept in separate lists, so their order cannot be read
        // afterwards. The observer looks at the request count at the moment the partner's stream
        // closes.
        duo.env.media->observer = [&](const QString &event) {
            if (event == u"close play Paul"_s)
                toldFirst = duo.env.net->count(u"quitterduo"_s) == 1;
        };
        backKey ? ScreenStack::instance().back() : duo.screen->sortirduo();

        QCOMPARE(duo.env.net->names(), QStringList { u"quitterduo"_s });
        const auto &quit = *duo.env.net->last(u"quitterduo"_s);
        QCOMPARE(duo.env.net->param(quit, u"partenaire"_s), u"Paul"_s);
        QVERIFY(!quit.aborted()); // not dropped with the screen; its answer is not read
        QVERIFY(toldFirst);
        QCOMPARE(duo.env.media->log.mid(3),
            QStringList({ u"close play Paul"_s, u"close publish Lea"_s, u"close connection"_s }));
        QCOMPARE(ScreenStack::instance().currentKind(), shownNext);
        QCOMPARE(ScreenStack::instance().depth(), backKey ? depth - 1 : depth + 1);
        QVERIFY(duo.alerts().isEmpty());
        duo.env.clock->advance(3000);
        QCOMPARE(duo.env.net->names(), QStringList { u"quitterduo"_s });
        // The request list would not reveal a timer that is still armed but sends nothing, so the
        // timers are counted too.
        QCOMPARE(duo.env.clock->activeTimers(), 0);
    }

    void withoutCamera()
    {
        Duo duo(u"onmedemandeenduo"_s);
        // Must come before connect(), since the camera matters when the connection succeeds.
        duo.env.media->camera = false;
        duo.connect();
        QCOMPARE(duo.env.media->log, QStringList({ address, u"play Paul sound 320x240"_s }));
        QVERIFY(!duo.screen->uiC()->hasStream());
        QCOMPARE(duo.screen->uiC()->notice(), u"Pas de caméra sur cet appareil"_s);
        duo.screen->setTextinput(u"bonjour"_s);
        duo.screen->envoimessage();
        QCOMPARE(duo.env.net->count(u"envoimessageduo"_s), 1);
        duo.screen->sortirduo();
        // Just connect and play came before, so the skip is two, and there is no published stream
        // to close.
        QCOMPARE(duo.env.media->log.mid(2),
            QStringList({ u"close play Paul"_s, u"close connection"_s }));
    }

    void failedConnection()
    {
        // No video at all, yet the duo goes on and the leave button still closes what exists.
        Duo duo(u"duoarea"_s);
        // The connection is neither accepted nor refused, so no stream exists while the polls run.
        duo.env.clock->advance(2000);
        QVERIFY(duo.env.net->reply(u"conversationduo"_s, R"([{"message":"a"},{"message":"b"}])"));
        QCOMPARE(duo.screen->conversation(), u"a\nb\n"_s);
        QVERIFY(!duo.screen->uiD()->hasStream() && !duo.screen->uiC()->hasStream());
        duo.screen->sortirduo();
        QCOMPARE(duo.env.media->log, QStringList({ address, u"close connection"_s }));
        QCOMPARE(duo.env.net->count(u"quitterduo"_s), 1);
        // A success that comes after the end sets nothing up.
        duo.env.media->last()->succeed();
        QCOMPARE(duo.env.media->log.size(), 2);
    }

    void refusedConnection_data() { addTwinRows(); }
    // The refusal's notice in both areas, in place of waiting; no second attempt, and the
    // text duo goes on.
    void refusedConnection()
    {
        QFETCH(QString, kind);
        Duo duo(kind);
        const QString notice = u"Connexion vidéo non chiffrée refusée"_s;
        duo.env.media->last()->refuse(notice);
        QCOMPARE(duo.screen->uiC()->notice(), notice);
        QCOMPARE(duo.screen->uiD()->notice(), notice);
        // Five seconds give a retry time to appear in the log, and send the conversationduo
        // requests, one of which is answered below.
        duo.env.clock->advance(5000);
        QCOMPARE(duo.env.media->log, QStringList { address });
        QVERIFY(duo.env.net->reply(u"conversationduo"_s, R"([{"message":"a"},{"message":"b"}])"));
        QCOMPARE(duo.screen->conversation(), u"a\nb\n"_s);
    }
};

QTEST_MAIN(TestDuoScreens)
#include "tst_duoscreens.moc"
