/*
 * Plays a member's path through the contact and textarea screens with a fake transport and a clock
 * moved by hand. A button on contact sends lecontacterlive; its answer leads to a message and the
 * lobby, to the compose screen, or to a second request, demandeduolive, whose answer decides
 * again. textarea then sends areacontacter. After each step the tests read the shared ScreenStack
 * and AlertHost and count the requests sent. The deconnexion requests serve as proof of life: one
 * goes out every 2000 ms while a screen is live, and they must stop when it ends.
 */
#include "testenv.h"
#include "views/contact.h"
#include "views/textarea.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Compared whole with the data of the next screen, so a screen that hands on the record must keep
// all its fields.
const Record paul { { u"pseudo"_s, u"Paul"_s }, { u"photo"_s, u"http://x/p.jpg"_s },
    { u"region"_s, u"Bretagne"_s }, { u"genre"_s, u"1"_s } };

// These texts are compared character by character, odd spacing and punctuation included. The first
// decision names Paul in its refusal, the second says "votre correspondant".
const QString pasLu = u"Votre correspondant n'a pas encore lu votre dernier message"_s;
const QString dejaDemande = u"Vous avez déjà fait une demande de duo à Paul .Attendez qu'il "
                            "l'accepte.S'il la refuse vous en serez informé"_s;
const QString dejaDemandeAuCorrespondant
    = u"Vous avez déjà fait une demande de duo à votre correspondant.Attendez qu'il l'accepte "
      "s'il la refuse vous en serez informé"_s;

// Every message pop-up of these screens: title "Attention", width 200.
QStringList alertMessages()
{
    // A pop-up with another title, width or button setting is turned into a text no test expects,
    // so the comparison fails and shows its title.
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << (a->titre() == u"Attention"_s && a->width() == 200 && a->okBool()
                ? a->message()
                : u"unusual pop-up: "_s + a->titre());
    return out;
}

} // namespace

class TestContact : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first decision, on the lecontacterlive result. "stays" when no screen opens.
    void firstDecision_data()
    {
        // In texte mode only lu counts: 1 refuses, anything else opens the compose screen. In duo
        // mode only dejaduo counts: above 0 refuses, 0 sends the duo request, and a value that is
        // neither opens the compose screen.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("asksForDuo");
        QTest::newRow("texte, not read yet")
            << u"texte"_s << R"({"lu":1,"dejaduo":1})"_ba << pasLu << u"login"_s << false;
        // Numbers may arrive as text: "1" must act as 1.
        QTest::newRow("texte, lu as text")
            << u"texte"_s << R"({"lu":"1"})"_ba << pasLu << u"login"_s << false;
        QTest::newRow("texte, read")
            << u"texte"_s << R"({"lu":0,"dejaduo":0})"_ba << QString() << u"textarea"_s << false;
        // lu is tested for equality with 1, not for being positive, and dejaduo has no say in this
        // mode.
        QTest::newRow("texte, lu 2, dejaduo 1")
            << u"texte"_s << R"({"lu":2,"dejaduo":1})"_ba << QString() << u"textarea"_s << false;
        QTest::newRow("texte, lu absent")
            << u"texte"_s << R"({})"_ba << QString() << u"textarea"_s << false;
        QTest::newRow("duo, already asked")
            << u"duo"_s << R"({"lu":1,"dejaduo":1})"_ba << dejaDemande << u"login"_s << false;
        QTest::newRow("duo, already asked as text")
            << u"duo"_s << R"({"dejaduo":"3"})"_ba << dejaDemande << u"login"_s << false;
        // lu 1 would refuse a text message but does not hold back a duo.
        QTest::newRow("duo, not asked, lu 1")
            << u"duo"_s << R"({"lu":1,"dejaduo":0})"_ba << QString() << u"stays"_s << true;
        QTest::newRow("duo, dejaduo text 0")
            << u"duo"_s << R"({"dejaduo":"0"})"_ba << QString() << u"stays"_s << true;
        QTest::newRow("duo, dejaduo absent")
            << u"duo"_s << R"({"lu":0})"_ba << QString() << u"textarea"_s << false;
        // -1 is neither above 0 nor equal to 0, so it falls through to the compose screen like an
        // absent field.
        QTest::newRow("duo, dejaduo negative")
            << u"duo"_s << R"({"dejaduo":-1})"_ba << QString() << u"textarea"_s << false;
        // An unreadable answer behaves as one without fields, not as a failed request.
        QTest::newRow("duo, malformed")
            << u"duo"_s << "{dejaduo"_ba << QString() << u"textarea"_s << false;
    }
    void firstDecision()
    {
        QFETCH(QString, mode);
        QFETCH(QByteArray, result);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        QFETCH(bool, asksForDuo);
        TestEnv env;
        ScreenStack::instance().open(u"login"_s);
        std::unique_ptr<contact> screen(env.open<contact>(u"contact"_s, paul));
        // Both buttons send the same lecontacterlive request; the one pressed decides how its
        // answer is read.
        mode == u"duo"_s ? screen->duodemande() : screen->infoconnecte();
        const auto *sent = env.net->last(u"lecontacterlive"_s);
        QVERIFY(sent);
        QCOMPARE(env.net->param(*sent, u"pseudo"_s), u"Paul"_s);
        QVERIFY(env.net->reply(u"lecontacterlive"_s, result));

        // A null message in the table means that no pop-up may appear.
        QCOMPARE(alertMessages(), message.isNull() ? QStringList {} : QStringList { message });
        QCOMPARE(env.net->count(u"demandeduolive"_s), asksForDuo ? 1 : 0);
        const bool stays = opened == u"stays"_s;
        QCOMPARE(ScreenStack::instance().currentKind(), stays ? u"contact"_s : opened);
        QCOMPARE(screen->isLive(), stays);
        // The compose screen needs the member it writes to; the lobby is opened without data.
        if (opened == u"textarea"_s)
            QCOMPARE(ScreenStack::instance().currentData(), paul);
        if (opened == u"login"_s)
            QVERIFY(ScreenStack::instance().currentData().isEmpty());
        // Clears the requests sent so far, so the count below holds only what the clock sets off.
        env.net->clear();
        env.clock->advance(2000); // the heartbeat runs only while the screen stays
        QCOMPARE(env.net->count(u"deconnexion"_s), stays ? 1 : 0);
    }

    // The second decision, on the demandeduolive result, in its order.
    void secondDecision_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        // Every reason to refuse is present here, and dejaduo wins because it is looked at first.
        // Next comes nbreduo, then duoencours; the duo is placed only when none applies.
        QTest::newRow("already asked") << R"({"dejaduo":1,"nbreduo":3,"duoencours":1})"_ba
                                       << dejaDemandeAuCorrespondant << u"stays"_s;
        QTest::newRow("limit and in a duo") << R"({"dejaduo":0,"nbreduo":3,"duoencours":1})"_ba
                                            << QString() << u"plusdetroisdemandesduo"_s;
        // The limit is reached from 3 on, and "4" as text counts too.
        QTest::newRow("limit as text")
            << R"({"nbreduo":"4"})"_ba << QString() << u"plusdetroisdemandesduo"_s;
        // Two pending requests are under the limit, so the check of duoencours is reached.
        QTest::newRow("two pending, in a duo")
            << R"({"dejaduo":0,"nbreduo":2,"duoencours":1})"_ba
            << u"Votre correspondant est déjà en duo"_s << u"stays"_s;
        QTest::newRow("placed") << R"({"dejaduo":0,"nbreduo":2,"duoencours":0})"_ba
                                << u"Votre demande de duo a été envoyé"_s << u"login"_s;
        // Absent fields count as no objection here, whereas a missing dejaduo in the first
        // decision opens the compose screen.
        QTest::newRow("empty object")
            << "{}"_ba << u"Votre demande de duo a été envoyé"_s << u"login"_s;
    }
    void secondDecision()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        TestEnv env;
        // Declared after env, so the screen is destroyed while the fake transport and clock still
        // exist.
        std::unique_ptr<contact> screen(env.open<contact>(u"contact"_s, paul));
        screen->duodemande();
        // dejaduo 0 is the one answer that leads on to demandeduolive; without it there would be
        // no second decision to test.
        QVERIFY(env.net->reply(u"lecontacterlive"_s, R"({"lu":0,"dejaduo":0})"));
        QVERIFY(screen->isBusy()); // the duo request is awaited now
        const auto *sent = env.net->last(u"demandeduolive"_s);
        QVERIFY(sent);
        QCOMPARE(sent->request.operation.path, u"demandeduolive"_s);
        QCOMPARE(env.net->param(*sent, u"pseudo"_s), u"Paul"_s);
        QVERIFY(env.net->reply(u"demandeduolive"_s, result));
        QVERIFY(!screen->isBusy());

        QCOMPARE(alertMessages(), message.isNull() ? QStringList {} : QStringList { message });
        const bool stays = opened == u"stays"_s;
        QCOMPARE(ScreenStack::instance().currentKind(), stays ? u"contact"_s : opened);
        if (opened == u"plusdetroisdemandesduo"_s)
            QCOMPARE(ScreenStack::instance().currentData(), paul);
        env.net->clear();
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), stays ? 1 : 0);
        if (stays) { // both buttons work again
            screen->infoconnecte();
            // The transport was cleared above, so this 1 is the new press alone.
            QCOMPARE(env.net->count(u"lecontacterlive"_s), 1);
        }
    }

    // A failed request is silent: no pop-up, no change of screen, and the heartbeat goes on, two
    // beats in 4000 ms.
    void failedRequestLeavesTheScreenAsItWas()
    {
        TestEnv env;
        std::unique_ptr<contact> screen(env.open<contact>(u"contact"_s, paul));
        screen->duodemande();
        QVERIFY(screen->isBusy());
        QVERIFY(env.net->fail(u"lecontacterlive"_s));
        QVERIFY(!screen->isBusy());
        QVERIFY(AlertHost::instance().alerts().isEmpty());
        QVERIFY(screen->isLive());
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 2);
    }

    void backButtonGoesBackAndStopsTheHeartbeat()
    {
        TestEnv env;
        ScreenStack::instance().open(u"login"_s);
        std::unique_ptr<contact> screen(env.open<contact>(u"contact"_s, paul));
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
        screen->retourpageprecedente();
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        // Going back removes contact and uncovers the lobby opened first, rather than putting a
        // new one on top.
        QCOMPARE(ScreenStack::instance().depth(), 1);
        env.clock->advance(4000);
        // Still the one beat from before the button was pressed, although two more periods have
        // passed.
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
    }

    // Only a text of length zero is refused. Blanks and line breaks are sent as typed, since the
    // message parameter is later compared with the untouched text.
    void composing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << u"   "_s << true;
        QTest::newRow("line breaks") << u"\n\n"_s << true;
        QTest::newRow("words") << u"Bonjour Paul"_s << true;
    }
    void composing()
    {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        TestEnv env;
        ScreenStack::instance().open(u"contact"_s, paul);
        std::unique_ptr<textarea> screen(env.open<textarea>(u"textarea"_s, paul));
        screen->envoimess(text);
        // No reply has been given yet: the confirmation appears as soon as the message is sent,
        // not when the server answers.
        QCOMPARE(alertMessages(),
            QStringList { sent ? u"Votre message a bien ete envoyé"_s
                               : u"Vous ne pouvez pas envoyer de message vide"_s });
        QCOMPARE(env.net->count(u"areacontacter"_s), sent ? 1 : 0);
        QCOMPARE(ScreenStack::instance().currentKind(), sent ? u"login"_s : u"textarea"_s);
        if (!sent)
            return;
        const auto *request = env.net->last(u"areacontacter"_s);
        QCOMPARE(env.net->param(*request, u"message"_s), text);
        QCOMPARE(env.net->param(*request, u"pseudo"_s), u"Paul"_s);
        QVERIFY(!request->aborted()); // leaving the screen must not drop the message
        QCOMPARE(ScreenStack::instance().depth(), 3); // a new lobby, nothing unwound
        env.net->clear();
        env.clock->advance(4000);
        // Leaving the compose screen ends its heartbeat even though its message is still under
        // way.
        QCOMPARE(env.net->count(u"deconnexion"_s), 0);
    }

    // A live message that fails after its confirmation is not lost without a word: the
    // confirmation goes, the member is asked, and "Oui" brings the text back under its key.
    void failedMessageIsOfferedBack()
    {
        TestEnv env;
        ScreenStack::instance().open(u"contact"_s, paul);
        std::unique_ptr<textarea> screen(env.open<textarea>(u"textarea"_s, paul));
        screen->envoimess(u"Bonjour Paul"_s);
        QCOMPARE(alertMessages(), QStringList { u"Votre message a bien ete envoyé"_s });
        // Kept to show that the retry goes out as the same message: a server can use the key to
        // tell a repeat from a new message.
        const QByteArray key = env.net->last(u"areacontacter"_s)->request.idempotencyKey;
        QVERIFY(!key.isEmpty());
        // The failure arrives when the compose screen has already given way to the lobby, so the
        // offer cannot depend on that screen being live.
        QVERIFY(env.net->fail(u"areacontacter"_s));
        const auto offer = AlertHost::instance().alerts();
        QCOMPARE(offer.size(), 1); // the confirmation went
        QCOMPARE(offer[0]->message(),
            u"Votre message à Paul n'a pas pu être envoyé. Voulez-vous le retrouver pour "
            "l'envoyer de nouveau\u00a0?"_s);
        QVERIFY(!offer[0]->okBool()); // a question: "Oui" or "Non"
        offer[0]->pressYes();
        QVERIFY(AlertHost::instance().alerts().isEmpty());
        QCOMPARE(ScreenStack::instance().currentKind(), u"textarea"_s);
        const Record data = ScreenStack::instance().currentData();
        QCOMPARE(data.value(wire::pseudo).toString(), u"Paul"_s);

        // "Oui" has already put textarea on the stack, so the screen is built by hand and started
        // with the stack's data, which carries the draft and its key.
        std::unique_ptr<textarea> again(new textarea);
        again->start(data);
        QCOMPARE(again->brouillon(), u"Bonjour Paul"_s);
        again->envoimess(u"Bonjour Paul"_s);
        // Same text, same key.
        QCOMPARE(env.net->last(u"areacontacter"_s)->request.idempotencyKey, key);
        QVERIFY(env.net->reply(u"areacontacter"_s, R"({"ok":1})"));
        QCOMPARE(alertMessages(), QStringList { u"Votre message a bien ete envoyé"_s });
        TestEnv::closeAlerts();
        // Starts from the same data but sends another text. Edited words are a new message and
        // need a new key; under the old one they could be taken for a repeat.
        std::unique_ptr<textarea> changed(new textarea);
        changed->start(data);
        changed->envoimess(u"Bonjour Paul !"_s);
        QCOMPARE_NE(env.net->last(u"areacontacter"_s)->request.idempotencyKey, key);
    }

    void tapsOnAnEndedComposeScreenDoNothing()
    {
        TestEnv env;
        std::unique_ptr<textarea> screen(env.open<textarea>(u"textarea"_s, paul));
        screen->envoimess(u"un"_s);
        // Removes the confirmation of the first message, so a pop-up found below could only come
        // from the later taps.
        TestEnv::closeAlerts();
        screen->envoimess(u"deux"_s);
        screen->retourlogin();
        QCOMPARE(env.net->count(u"areacontacter"_s), 1);
        QVERIFY(AlertHost::instance().alerts().isEmpty());
        // The compose screen and the one lobby opened by the first message; neither later tap
        // added another.
        QCOMPARE(ScreenStack::instance().depth(), 2);
    }

    void composeBackOpensANewLobby()
    {
        TestEnv env;
        ScreenStack::instance().open(u"contact"_s, paul);
        std::unique_ptr<textarea> screen(env.open<textarea>(u"textarea"_s, paul));
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
        screen->retourlogin();
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        // contact, textarea and the new lobby. Unlike the back button of contact, this one leaves
        // the earlier screens on the stack.
        QCOMPARE(ScreenStack::instance().depth(), 3);
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
    }
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestContact)
#include "tst_contact.moc"
