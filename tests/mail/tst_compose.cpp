// The three compose screens over the fake transport: refusal of the empty text, what each
// sends, confirms and opens, their ways back, and a failed mail handed back to the member.
#include "app/mailpost.h"
#include "testenv.h"
#include "views/contactbal.h"
#include "views/contactbalinscrits.h"
#include "views/repondrebal.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// These three records are what each compose screen is opened with: a mail being read for
// repondrebal, a search result for contactbal, a member list row for contactbalinscrits. dataOf()
// does the pairing.
const Record lireRecord { { u"indice"_s, u"31"_s }, { u"numero"_s, u"5"_s },
    { u"pseudo"_s, u"Paul"_s }, { u"mailenvoyeur"_s, QString() }, { u"genreauteur"_s, u"1"_s } };
const Record searchRecord { { u"pseudo"_s, u"Zoe"_s }, { u"indice"_s, u"8"_s } };
// Holds more than the screen sends: just the pseudo goes out with the text. The other fields
// matter when a failed mail is offered back, because the whole recipient must return.
const Record memberRow { { u"pseudo"_s, u"Hugo"_s }, { u"indice"_s, u"9"_s },
    { u"photo"_s, u"http://x/h.jpg"_s }, { u"region"_s, u"Bretagne"_s }, { u"genre"_s, u"1"_s } };

const QString vide = u"Vous ne pouvez pas envoyer de message vide"_s;

// Every message pop-up: title "Attention", width 200; the question form is marked.
QStringList alertMessages()
{
    QStringList out;
    // A pop-up with another title or width is replaced by "unusual pop-up: " and its title, so any
    // comparison with an expected text fails and shows why. A question, recognised by okBool()
    // being false, gets "? " in front.
    for (Alert *a : AlertHost::instance().alerts())
        out << ((a->titre() == u"Attention"_s && a->width() == 200)
                ? (a->okBool() ? QString() : u"? "_s) + a->message()
                : u"unusual pop-up: "_s + a->titre());
    return out;
}

// The question that offers a mail that could not leave back to the member.
QString offerOf(const QString &pseudo)
{
    // The leading "? " is the mark added by alertMessages(), so a plain notice with the same words
    // does not match. A no-break space stands before the question mark.
    return u"? Votre message à "_s + pseudo
        + u" n'a pas pu être envoyé. Voulez-vous le retrouver pour l'envoyer de nouveau\u00a0?"_s;
}

/// One compose screen, driven the same way whichever it is.
struct Compose {
    QString kind;
    // Owns the view through its base class, so that one type can hold any of the three screens.
    std::unique_ptr<Screen> screen;

    // Any kind other than the first two opens contactbalinscrits, as in operationOf() and
    // dataOf(); a fourth compose screen needs a branch in all three.
    static Compose open(TestEnv &env, const QString &kind, const Record &data)
    {
        if (kind == u"repondrebal"_s)
            return { kind, std::unique_ptr<Screen>(env.open<repondrebal>(kind, data)) };
        if (kind == u"contactbal"_s)
            return { kind, std::unique_ptr<Screen>(env.open<contactbal>(kind, data)) };
        return { kind, std::unique_ptr<Screen>(env.open<contactbalinscrits>(kind, data)) };
    }
    void envoyer(const QString &text)
    {
        // The method is called by name through the meta-object, because the view is held as a
        // plain Screen. A missing method makes invokeMethod() return false and fails the test, but
        // QVERIFY leaves just this helper: the calling test goes on.
        QVERIFY(QMetaObject::invokeMethod(screen.get(), "envoyer", Q_ARG(QString, text)));
    }
    void retour() { QVERIFY(QMetaObject::invokeMethod(screen.get(), "retour")); }
};

// The server operation under which each screen's mail is found in the recorded requests.
QString operationOf(const QString &kind)
{
    return kind == u"repondrebal"_s ? u"repondrebals"_s
        : kind == u"contactbal"_s   ? u"lecontacterbal"_s
                                    : u"envoimessage"_s;
}

Record dataOf(const QString &kind)
{
    return kind == u"repondrebal"_s ? lireRecord
        : kind == u"contactbal"_s   ? searchRecord
                                    : memberRow;
}

// The table for tests that need no more than the kind of screen.
void addKinds()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : { u"repondrebal"_s, u"contactbal"_s, u"contactbalinscrits"_s })
        QTest::newRow(qPrintable(kind)) << kind;
}

} // namespace

class TestCompose : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Four texts for each of the three screens, twelve rows in all. Blanks, line breaks and tags
    // are sent untouched; the empty text is the single one refused, and its row then leaves the
    // other columns unused.
    void sending_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("params"); // key=value of what goes out
        QTest::addColumn<QString>("confirmation");
        const QStringList texts { QString(), u"   "_s, u"\n\n"_s, u"Bonjour <b>toi</b>"_s };
        for (const QString &text : texts) {
            // Names the row after its text: "   " trims to nothing and starts with a blank, so
            // "blanks"; "\n\n" also trims to nothing, so "breaks"; anything left after trimming is
            // "words".
            const QByteArray name = text.isEmpty() ? "empty"
                : text.trimmed().isEmpty()         ? (text.startsWith(u' ') ? "blanks" : "breaks")
                                                   : "words";
            // Each screen sends its text under a different key: repmessage here, textarea and area
            // in the two below.
            QTest::newRow(("repondrebal, " + name).constData())
                << u"repondrebal"_s << text
                << QStringList { u"pseudo=Paul"_s, u"indice=31"_s, u"repmessage="_s + text }
                << u"Votre message a bien été envoyé à Paul"_s;
            QTest::newRow(("contactbal, " + name).constData())
                << u"contactbal"_s << text
                << QStringList { u"pseudo=Zoe"_s, u"indice=8"_s, u"textarea="_s + text }
                << u"Votre message a bien ete envoyé à Zoe"_s;
            // This mail goes out without the indice that its row does contain, and its
            // confirmation does not name the recipient.
            QTest::newRow(("contactbalinscrits, " + name).constData())
                << u"contactbalinscrits"_s << text
                << QStringList { u"pseudo=Hugo"_s, u"area="_s + text }
                << u"Votre message a bien ete envoyé"_s;
        }
    }
    void sending()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, params);
        QFETCH(QString, confirmation);
        TestEnv env;
        ScreenStack::instance().open(u"liste"_s); // the screen that opened the compose one
        Compose compose = Compose::open(env, kind, dataOf(kind));
        compose.envoyer(text);
        const QString operation = operationOf(kind);
        // A refused text changes nothing but the pop-up: no request leaves and the same screen
        // stays live.
        if (text.isEmpty()) {
            QCOMPARE(alertMessages(), QStringList { vide });
            QVERIFY(env.net->last(operation) == nullptr);
            QCOMPARE(ScreenStack::instance().currentKind(), kind);
            QVERIFY(compose.screen->isLive());
            return;
        }
        const auto *sent = env.net->last(operation);
        QVERIFY(sent);
        // The parameters are flattened to "key=value" so that one comparison covers their names,
        // values, number and order.
        QStringList out;
        for (const auto &[key, value] : sent->request.params)
            out << key + u'=' + value;
        QCOMPARE(out, params);
        QVERIFY(!sent->request.idempotencyKey.isEmpty());
        // The answer to a mail waits for the server's result, and the screen stays up and busy
        // meanwhile. The two other screens confirm and leave as soon as they have sent.
        if (kind == u"repondrebal"_s) {
            // Nothing until the result; then the confirmation and a new mailbox.
            QVERIFY(alertMessages().isEmpty());
            QVERIFY(compose.screen->isBusy());
            QCOMPARE(ScreenStack::instance().currentKind(), kind);
            QVERIFY(env.net->reply(operation, R"({"ok":1})"));
        }
        QCOMPARE(alertMessages(), QStringList { confirmation });
        QVERIFY(!sent->aborted()); // leaving the screen does not drop the mail
        QCOMPARE(ScreenStack::instance().currentKind(),
            kind == u"repondrebal"_s ? u"boiteauxlettres"_s : u"liste"_s);
        // The answer stacks a new mailbox on the list and the compose screen, which makes 3; the
        // others go back to the list, which makes 1.
        QCOMPARE(ScreenStack::instance().depth(), kind == u"repondrebal"_s ? 3 : 1);
        // Leaving must stop the screen's timers, the heartbeat included.
        QCOMPARE(env.clock->activeTimers(), 0);
    }

    // The text is stored in the screen's property before it is checked, so an empty text
    // overwrites the earlier one even though it is then refused.
    void textCopiedBeforeTheEmptyCheck()
    {
        TestEnv env;
        std::unique_ptr<repondrebal> answer(env.open<repondrebal>(u"repondrebal"_s, lireRecord));
        answer->envoyer(u"Salut"_s);
        // The second call is possible because repondrebal waits for its result on the same screen.
        // For contactbal the order is reversed, empty text first, since a text that is sent closes
        // the screen.
        answer->envoyer(QString());
        QCOMPARE(answer->repmessage(), QString());
        std::unique_ptr<contactbal> mail(env.open<contactbal>(u"contactbal"_s, searchRecord));
        mail->envoyer(QString());
        QCOMPARE(mail->textarea(), QString());
        mail->envoyer(u" "_s);
        QCOMPARE(mail->textarea(), u" "_s);
    }

    // Two of the screens send "deconnexion" every 2000 ms, so twice in 4000 ms; contactbal has no
    // heartbeat.
    void heartbeats_data() { addKinds(); }
    void heartbeats()
    {
        QFETCH(QString, kind);
        TestEnv env;
        Compose compose = Compose::open(env, kind, dataOf(kind));
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), kind == u"contactbal"_s ? 0 : 2);
    }

    // Button and key differ for repondrebal alone. Its button stacks a new mailbox on menu,
    // mailbox, mail and answer, which makes 5, while the key drops the answer and shows the mail
    // again at depth 3. The two other screens go back to depth 2 either way.
    void backButtonAndBackKey_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("depth");
        QTest::newRow("repondrebal, button")
            << u"repondrebal"_s << false << u"boiteauxlettres"_s << 5;
        QTest::newRow("repondrebal, key") << u"repondrebal"_s << true << u"liremessagebal"_s << 3;
        QTest::newRow("contactbal, button") << u"contactbal"_s << false << u"recherche"_s << 2;
        QTest::newRow("contactbal, key") << u"contactbal"_s << true << u"recherche"_s << 2;
        QTest::newRow("contactbalinscrits, button")
            << u"contactbalinscrits"_s << false << u"lesinscrits"_s << 2;
        QTest::newRow("contactbalinscrits, key")
            << u"contactbalinscrits"_s << true << u"lesinscrits"_s << 2;
    }
    void backButtonAndBackKey()
    {
        QFETCH(QString, kind);
        QFETCH(bool, key);
        QFETCH(QString, shown);
        QFETCH(int, depth);
        TestEnv env;
        ScreenStack::instance().open(u"menu"_s);
        // An answer is reached through the mailbox and the mail, so both are stacked first; the
        // other screens need just the one they return to.
        if (kind == u"repondrebal"_s) {
            ScreenStack::instance().open(u"boiteauxlettres"_s);
            ScreenStack::instance().open(u"liremessagebal"_s, lireRecord);
        } else {
            ScreenStack::instance().open(shown);
        }
        Compose compose = Compose::open(env, kind, dataOf(kind));
        // The device's back key acts on the stack; the button calls the screen's own method.
        if (key)
            ScreenStack::instance().back();
        else
            compose.retour();
        QCOMPARE(ScreenStack::instance().currentKind(), shown);
        QCOMPARE(ScreenStack::instance().depth(), depth);
        if (shown == u"liremessagebal"_s)
            QCOMPARE(ScreenStack::instance().currentData(), lireRecord); // made anew from it
        QCOMPARE(env.clock->activeTimers(), 0);
        // Leaving without sending must be silent: no request and no pop-up.
        QVERIFY(env.net->names().isEmpty());
        QVERIFY(alertMessages().isEmpty());
    }

    void answerResults()
    {
        TestEnv env;
        ScreenStack::instance().open(u"liremessagebal"_s, lireRecord);
        std::unique_ptr<repondrebal> screen(env.open<repondrebal>(u"repondrebal"_s, lireRecord));
        // Two presses, two answers on their way; the same text keeps its key.
        screen->envoyer(u"Merci"_s);
        screen->envoyer(u"Merci"_s);
        QCOMPARE(env.net->count(u"repondrebals"_s), 2);
        const QByteArray key = env.net->sent().at(0).request.idempotencyKey;
        // The key follows the text, so two presses on "Merci" are one mail to the server, while
        // "Merci beaucoup" below gets a key of its own.
        QCOMPARE(env.net->sent().at(1).request.idempotencyKey, key);
        screen->envoyer(u"Merci beaucoup"_s);
        QVERIFY(env.net->last(u"repondrebals"_s)->request.idempotencyKey != key);
        // Any JSON result confirms and opens one more mailbox.
        QVERIFY(env.net->reply(u"repondrebals"_s, "[]"));
        QCOMPARE(alertMessages(), QStringList { u"Votre message a bien été envoyé à Paul"_s });
        QCOMPARE(ScreenStack::instance().currentKind(), u"boiteauxlettres"_s);
        // The mail, the answer and one mailbox make 3.
        QCOMPARE(ScreenStack::instance().depth(), 3);
    }

    // Covers an answer that fails while its screen is still shown, with either reply to the
    // question.
    void failedAnswerOfferedOnItsScreen_data()
    {
        QTest::addColumn<int>("failure"); // -1: an answer that is not JSON
        QTest::addColumn<bool>("yes");
        QTest::newRow("not JSON, oui") << -1 << true;
        QTest::newRow("refused, non") << int(Failure::Refused) << false;
        QTest::newRow("deadline, oui") << int(Failure::Deadline) << true;
    }
    void failedAnswerOfferedOnItsScreen()
    {
        QFETCH(int, failure);
        QFETCH(bool, yes);
        TestEnv env;
        ScreenStack::instance().open(u"liremessagebal"_s, lireRecord);
        std::unique_ptr<repondrebal> screen(env.open<repondrebal>(u"repondrebal"_s, lireRecord));
        screen->envoyer(u"Merci"_s);
        const QByteArray key = env.net->last(u"repondrebals"_s)->request.idempotencyKey;
        // A result that is not JSON counts as a failure even though the request itself was
        // answered, and leads to the same question as a refusal or a passed deadline.
        QVERIFY(failure < 0 ? env.net->reply(u"repondrebals"_s, "<html>erreur</html>")
                            : env.net->fail(u"repondrebals"_s, { Failure::Kind(failure), 500 }));
        QCOMPARE(alertMessages(), QStringList { offerOf(u"Paul"_s) });
        yes ? AlertHost::instance().alerts().first()->pressYes()
            : AlertHost::instance().alerts().first()->pressNo();
        // The screen stays as it is, with the text in its area and its heartbeat.
        QVERIFY(alertMessages().isEmpty());
        QVERIFY(screen->isLive());
        // Accepting the offer opens nothing here, because the screen holding the text is still in
        // place: still the mail and the answer.
        QCOMPARE(ScreenStack::instance().depth(), 2);
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
        // After the question, whichever button was pressed, the same text is still the same mail
        // and keeps its first key.
        screen->envoyer(u"Merci"_s);
        QCOMPARE(env.net->last(u"repondrebals"_s)->request.idempotencyKey, key);
    }

    // Two answers are under way and the second fails, then the first succeeds and takes the member
    // away from the screen. Accepting the offer now has to open a new compose screen instead of
    // returning to the old one.
    void answerOfferedAfterItsScreenWent()
    {
        TestEnv env;
        ScreenStack::instance().open(u"liremessagebal"_s, lireRecord);
        std::unique_ptr<repondrebal> screen(env.open<repondrebal>(u"repondrebal"_s, lireRecord));
        screen->envoyer(u"Merci"_s);
        screen->envoyer(u"Merci !"_s);
        const QByteArray key = env.net->last(u"repondrebals"_s)->request.idempotencyKey;
        QVERIFY(env.net->fail(u"repondrebals"_s));
        // The first answer arrives while the question is open: a new mailbox is shown.
        QVERIFY(env.net->reply(u"repondrebals"_s, "{}"));
        QCOMPARE(ScreenStack::instance().currentKind(), u"boiteauxlettres"_s);
        AlertHost::instance().alerts().first()->pressYes();
        QCOMPARE(ScreenStack::instance().currentKind(), u"repondrebal"_s);
        const Record data = ScreenStack::instance().currentData();
        // The failed text and its key travel in the screen's data, so the new screen can show the
        // draft and resend it as the same mail. It is "Merci !", not the answer that arrived.
        QCOMPARE(data.value(MailPost::brouillon).toString(), u"Merci !"_s);
        QCOMPARE(data.value(MailPost::cle).toString().toLatin1(), key);
    }

    void answerLeftUnderWayIsStillDelivered()
    {
        TestEnv env;
        ScreenStack::instance().open(u"liremessagebal"_s, lireRecord);
        std::unique_ptr<repondrebal> screen(env.open<repondrebal>(u"repondrebal"_s, lireRecord));
        screen->envoyer(u"Je reviens"_s);
        // Copied before leaving, so that the abandoned request can be compared with the one that
        // replaces it.
        const FakeTransport::Sent first = env.net->sent().last();
        ScreenStack::instance().back(); // the member leaves before the result
        // Going back aborts the request the screen was waiting for; its text would be lost if
        // nothing else were sent.
        QVERIFY(first.aborted());
        // The answer goes again under its key, unawaited: the server stores it once.
        const auto *again = env.net->last(u"repondrebals"_s);
        QCOMPARE(env.net->count(u"repondrebals"_s), 2);
        // The second request belongs to no screen, so nothing aborts it, and as long as it has not
        // failed the member sees no pop-up.
        QVERIFY(!again->aborted());
        QCOMPARE(again->request.idempotencyKey, first.request.idempotencyKey);
        QCOMPARE(again->request.params, first.request.params);
        QVERIFY(alertMessages().isEmpty());
    }

    // Covers mails that fail once their screen is gone, for all three screens and several kinds of
    // failure. The last two rows leave the confirmation open, to show that the question takes its
    // place rather than joining it.
    void failedMailOfferedBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("pseudo");
        QTest::addColumn<bool>("closed"); // the member closed the confirmation before
        QTest::newRow("contactbal, deadline")
            << u"contactbal"_s << int(Failure::Deadline) << 0 << u"Zoe"_s << true;
        QTest::newRow("contactbal, refused")
            << u"contactbal"_s << int(Failure::Refused) << 500 << u"Zoe"_s << true;
        QTest::newRow("contactbalinscrits, unreachable")
            << u"contactbalinscrits"_s << int(Failure::Unreachable) << 0 << u"Hugo"_s << true;
        QTest::newRow("contactbalinscrits, deadline")
            << u"contactbalinscrits"_s << int(Failure::Deadline) << 0 << u"Hugo"_s << true;
        QTest::newRow("repondrebal left, deadline")
            << u"repondrebal"_s << int(Failure::Deadline) << 0 << u"Paul"_s << true;
        QTest::newRow("contactbal, confirmation open")
            << u"contactbal"_s << int(Failure::Refused) << 404 << u"Zoe"_s << false;
        QTest::newRow("contactbalinscrits, confirmation open")
            << u"contactbalinscrits"_s << int(Failure::Deadline) << 0 << u"Hugo"_s << false;
    }
    void failedMailOfferedBack()
    {
        QFETCH(QString, kind);
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(QString, pseudo);
        QFETCH(bool, closed);
        TestEnv env;
        ScreenStack::instance().open(u"liste"_s);
        const QString operation = operationOf(kind);
        // Holds a line break and an accent, which the draft must bring back unchanged.
        const QString text = u"Bonjour,\nun long message à ne pas perdre"_s;
        {
            // The inner block destroys the view before the failure arrives, so the offer cannot
            // depend on the screen that sent the mail.
            Compose compose = Compose::open(env, kind, dataOf(kind));
            compose.envoyer(text);
            if (kind == u"repondrebal"_s)
                ScreenStack::instance().back(); // left before the result: sent unawaited
            if (closed)
                TestEnv::closeAlerts(); // the member closes the confirmation
            ScreenStack::instance().open(u"ailleurs"_s); // and goes on elsewhere
        }
        const QByteArray key = env.net->last(operation)->request.idempotencyKey;
        QVERIFY(env.net->fail(operation, { Failure::Kind(failure), status }));

        // The member is told, above whatever is shown and instead of the confirmation that
        // it contradicts, and may have the text back.
        QCOMPARE(alertMessages(), QStringList { offerOf(pseudo) });
        // The question alone does not move the member; the compose screen opens when "Oui" is
        // pressed.
        QCOMPARE(ScreenStack::instance().currentKind(), u"ailleurs"_s);
        AlertHost::instance().alerts().first()->pressYes();
        QVERIFY(alertMessages().isEmpty());
        QCOMPARE(ScreenStack::instance().currentKind(), kind);
        const Record data = ScreenStack::instance().currentData();
        const Record recipient = dataOf(kind);
        // Goes through the recipient's fields and not through the data, which also carries the
        // draft and its key.
        for (auto it = recipient.begin(); it != recipient.end(); ++it)
            QCOMPARE(data.value(it.key()), it.value()); // the recipient as before

        // Sent unchanged it is a resend under the first key; edited, a new mail.
        Compose again = Compose::open(env, kind, data);
        // Read as a property by name, since the view is held through its base class.
        QCOMPARE(again.screen->property("brouillon").toString(), text);
        again.envoyer(text);
        QCOMPARE(env.net->last(operation)->request.idempotencyKey, key);
        // An answer stays under way until its result, so it is settled here before the edited one
        // is sent from a new screen.
        if (kind == u"repondrebal"_s)
            QVERIFY(env.net->reply(operation, R"({"ok":1})"));
        Compose edited = Compose::open(env, kind, data);
        edited.envoyer(text + u" !"_s);
        // The data still carries the first key, but it holds for the unchanged draft alone: adding
        // " !" makes another mail, which must not be taken for a repeat.
        QVERIFY(env.net->last(operation)->request.idempotencyKey != key);
    }

    // Two mails are sent; one is delivered without a word, the other fails and is offered back
    // once.
    void declinedOrDeliveredMailOffersNothing()
    {
        TestEnv env;
        ScreenStack::instance().open(u"liste"_s);
        env.open<contactbal>(u"contactbal"_s, searchRecord)->envoyer(u"un"_s);
        env.open<contactbal>(u"contactbal"_s, searchRecord)->envoyer(u"deux"_s);
        TestEnv::closeAlerts();
        QVERIFY(env.net->reply(u"lecontacterbal"_s, R"({"ok":1})"));
        QVERIFY(alertMessages().isEmpty());
        QVERIFY(env.net->fail(u"lecontacterbal"_s));
        QCOMPARE(alertMessages().size(), 1);
        AlertHost::instance().alerts().first()->pressNo();
        QVERIFY(alertMessages().isEmpty());
        QCOMPARE(ScreenStack::instance().currentKind(), u"liste"_s);
        // Declining closes the question and nothing more: no screen opens and no third request is
        // made.
        QCOMPARE(env.net->count(u"lecontacterbal"_s), 2);
    }
};

QTEST_GUILESS_MAIN(TestCompose)
#include "tst_compose.moc"
