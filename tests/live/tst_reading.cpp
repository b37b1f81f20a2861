/*
 * Checks the reading of a live message and the answer to it. The reading screen shows the row's
 * text with real line breaks and keeps the raw text in the sessionpseudo singleton; its answer
 * button hands the row to the answer screen, which sends the typed text and the quoted message as
 * separate fields. The tests take over from the screen stack: after a button has opened a screen,
 * they build its view and start it with the stack's current data. A failed answer comes back the
 * same way, with its draft.
 */
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/liremesmessdirect.h"
#include "views/textarearepondremessagedirectlive.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Author and indice are fixed, since the tests differ in the text alone; requests and pop-ups are
// checked against "Zoe" and "10".
Record row(const QString &message)
{
    return { { u"auteur"_s, u"Zoe"_s }, { u"message"_s, message },
        { u"photo"_s, u"http://x/z.jpg"_s }, { u"indice"_s, u"10"_s } };
}

} // namespace

class TestReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every table row. The session object is a singleton and would
    // otherwise carry the message read in one test into the next.
    void init() { sessionpseudo::instance().clear(); }

    // Just the four characters "<br>", in any letter case, become a line break. "<br/>" and "<br
    // >" are left in the text as they came.
    void lineBreaks_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << u"Bonjour toi"_s << u"Bonjour toi"_s;
        QTest::newRow("lower") << u"Bonjour<br>toi<br>"_s << u"Bonjour\ntoi\n"_s;
        QTest::newRow("capitals and mixed") << u"a<BR>b<Br>c"_s << u"a\nb\nc"_s;
        QTest::newRow("other forms stay") << u"a<br/>b<br >c"_s << u"a<br/>b<br >c"_s;
    }
    void lineBreaks()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestEnv env;
        std::unique_ptr<liremesmessdirect> screen(
            env.open<liremesmessdirect>(u"liremesmessdirect"_s, row(stored)));
        QCOMPARE(screen->message(), shown);
        // What is quoted later is the stored form, not the displayed one: "a<BR>b" is kept
        // although the screen shows two lines.
        QCOMPARE(sessionpseudo::instance().messageprecedent(), stored); // kept raw
    }

    void readingButtons()
    {
        TestEnv env;
        // The list the member came from; ignoring a message must return to it.
        ScreenStack::instance().open(u"messagedirectlive"_s);
        std::unique_ptr<liremesmessdirect> screen(
            env.open<liremesmessdirect>(u"liremesmessdirect"_s, row(u"salut"_s)));
        env.clock->advance(2000);
        QCOMPARE(env.net->names(), QStringList { u"deconnexion"_s });
        screen->ignoremessage();
        const auto *ignorer = env.net->last(u"ignorer"_s);
        QVERIFY(ignorer);
        QCOMPARE(env.net->param(*ignorer, u"indice"_s), u"10"_s);
        // Ignoring closes the screen in the same call, so the request has to outlive the screen
        // that sent it.
        QVERIFY(!ignorer->aborted());
        QCOMPARE(ScreenStack::instance().currentKind(), u"messagedirectlive"_s);
        QCOMPARE(ScreenStack::instance().depth(), 1); // went back
        env.clock->advance(4000);
        // One heartbeat went out in the first 2000 ms. The count staying at 1 shows that ignoring,
        // and further down answering, stops the timer.
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);

        std::unique_ptr<liremesmessdirect> again(
            env.open<liremesmessdirect>(u"liremesmessdirect"_s, row(u"salut"_s)));
        again->repondreaumessage();
        QCOMPARE(ScreenStack::instance().currentKind(), u"textarearepondremessagedirectlive"_s);
        // The answer screen receives the whole row, since it needs the author and the indice as
        // well as the text.
        QCOMPARE(ScreenStack::instance().currentData(), row(u"salut"_s));
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
    }

    // Blanks are a valid answer; the one text refused is the empty one, tested separately in
    // emptyAnswerIsRefused().
    void answerTexts_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("typed");
        QTest::newRow("plain") << u"Bonjour<br>toi"_s << u"Salut Zoe"_s;
        QTest::newRow("blanks are sent") << u"Bonjour"_s << u"  "_s;
        QTest::newRow("empty previous") << QString() << u"ok"_s;
        // A message that already holds a quotation is quoted again as it is. Its own final "<br>"
        // stays and another is added, so the field sent ends in "<br><br>".
        QTest::newRow("an answer quoted again")
            << u"oui<br>Message precedent de Max:Bonjour<br>"_s << u"non"_s;
    }
    void answerTexts()
    {
        QFETCH(QString, previous);
        QFETCH(QString, typed);
        TestEnv env;
        ScreenStack::instance().open(u"messagedirectlive"_s);
        std::unique_ptr<liremesmessdirect> reading(
            env.open<liremesmessdirect>(u"liremesmessdirect"_s, row(previous)));
        reading->repondreaumessage();
        // The button has already put this screen on the stack, so the view is built directly;
        // going through env.open() would stack it twice and upset the depth below.
        std::unique_ptr<textarearepondremessagedirectlive> screen(
            new textarearepondremessagedirectlive);
        screen->start(ScreenStack::instance().currentData());
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 0); // no heartbeat on this screen
        screen->envoyermessage(typed);

        const auto *sent = env.net->last(u"arearepondrelive"_s);
        QVERIFY(sent);
        QVERIFY(!sent->aborted());
        // For "Salut Zoe" in reply to "Bonjour<br>toi", the first field is "Salut Zoe<br>Message
        // precedent de Zoe:" and the second "Bonjour<br>toi<br>". Placed end to end they read as
        // the answer followed by its quotation.
        QCOMPARE(env.net->param(*sent, u"textearea"_s), typed + u"<br>Message precedent de Zoe:"_s);
        QCOMPARE(env.net->param(*sent, u"messageprecedent"_s), previous + u"<br>"_s);
        QCOMPARE(env.net->param(*sent, u"auteur"_s), u"Zoe"_s);
        QCOMPARE(ScreenStack::instance().currentKind(), u"messagedirectlive"_s);
        QVERIFY(ScreenStack::instance().currentData().isEmpty());
        // The list, the reading screen, the answer screen and the new list make 4.
        QCOMPARE(ScreenStack::instance().depth(), 4); // stacked on the reading and answer screens
        QVERIFY(AlertHost::instance().alerts().isEmpty()); // no confirmation
    }

    // An answer that fails is offered back, quoting the message it answered even when the
    // member has read another since, and sent again under its first key.
    void failedAnswerIsOfferedBack()
    {
        TestEnv env;
        ScreenStack::instance().open(u"messagedirectlive"_s);
        std::unique_ptr<liremesmessdirect> reading(
            env.open<liremesmessdirect>(u"liremesmessdirect"_s, row(u"premier"_s)));
        reading->repondreaumessage();
        std::unique_ptr<textarearepondremessagedirectlive> screen(
            new textarearepondremessagedirectlive);
        screen->start(ScreenStack::instance().currentData());
        screen->envoyermessage(u"Oui !"_s);
        // A copy, kept for comparison once the resend has become the last request.
        const FakeTransport::Sent first = *env.net->last(u"arearepondrelive"_s);
        QVERIFY(!first.request.idempotencyKey.isEmpty());
        QVERIFY(AlertHost::instance().alerts().isEmpty());
        QVERIFY(env.net->fail(u"arearepondrelive"_s, { Failure::Unreachable }));
        const auto alerts = AlertHost::instance().alerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0]->message(),
            u"Votre message à Zoe n'a pas pu être envoyé. Voulez-vous le retrouver pour "
            "l'envoyer de nouveau\u00a0?"_s);
        // The shared session object now holds another message, so a resend that quoted from it
        // would send "autre<br>".
        sessionpseudo::instance().setMessageprecedent(u"autre"_s); // another one read meanwhile
        alerts[0]->pressYes();
        QCOMPARE(ScreenStack::instance().currentKind(), u"textarearepondremessagedirectlive"_s);

        std::unique_ptr<textarearepondremessagedirectlive> again(
            new textarearepondremessagedirectlive);
        again->start(ScreenStack::instance().currentData());
        // The draft arrives through the screen's data, ready for the text area.
        QCOMPARE(again->brouillon(), u"Oui !"_s);
        QCOMPARE(again->auteur(), u"Zoe"_s);
        again->envoyermessage(u"Oui !"_s);
        const FakeTransport::Sent *resent = env.net->last(u"arearepondrelive"_s);
        // An unchanged text keeps its key, by which the server can tell a resend from a second
        // answer.
        QCOMPARE(resent->request.idempotencyKey, first.request.idempotencyKey);
        for (const QString &key : { u"textearea"_s, u"messageprecedent"_s, u"indice"_s })
            QCOMPARE(env.net->param(*resent, key), env.net->param(first, key));
        // The loop shows that both requests agree; this line pins the value itself to the message
        // first answered.
        QCOMPARE(env.net->param(*resent, u"messageprecedent"_s), u"premier<br>"_s);
    }

    void emptyAnswerIsRefused()
    {
        TestEnv env;
        sessionpseudo::instance().setMessageprecedent(u"salut"_s);
        std::unique_ptr<textarearepondremessagedirectlive> screen(
            env.open<textarearepondremessagedirectlive>(
                u"textarearepondremessagedirectlive"_s, row(u"salut"_s)));
        screen->envoyermessage(QString());
        // The refusal comes before anything is sent, and the screen stays live so that the member
        // can go on writing.
        QCOMPARE(env.net->count(u"arearepondrelive"_s), 0);
        const auto alerts = AlertHost::instance().alerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0]->message(), u"Vous ne pouvez pas envoyer de message vide"_s);
        QCOMPARE(alerts[0]->width(), 200);
        QVERIFY(screen->isLive());
    }

    // Going back opens the reading screen anew with the original row. Starting it stores that
    // row's text again, so an answer written next quotes "premier" and not the message read in
    // between.
    void backFromTheAnswerReadsAgain()
    {
        TestEnv env;
        ScreenStack::instance().open(u"messagedirectlive"_s);
        std::unique_ptr<liremesmessdirect> reading(
            env.open<liremesmessdirect>(u"liremesmessdirect"_s, row(u"premier"_s)));
        reading->repondreaumessage();
        sessionpseudo::instance().setMessageprecedent(u"autre"_s); // as if another was read
        std::unique_ptr<textarearepondremessagedirectlive> answer(
            new textarearepondremessagedirectlive);
        answer->start(ScreenStack::instance().currentData());
        answer->retour();
        QCOMPARE(ScreenStack::instance().currentKind(), u"liremesmessdirect"_s);
        std::unique_ptr<liremesmessdirect> afresh(new liremesmessdirect);
        afresh->start(ScreenStack::instance().currentData());
        QCOMPARE(sessionpseudo::instance().messageprecedent(), u"premier"_s);
        QCOMPARE(afresh->message(), u"premier"_s);
    }
};

QTEST_GUILESS_MAIN(TestReading)
#include "tst_reading.moc"
