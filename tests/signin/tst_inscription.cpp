/*
 * Tests the registration screen against a fake transport and clock, from the press of valider to
 * the sign-in. Valider runs its local checks in order and shows the first failure as an alert; if
 * they pass, it sends verifvillecodepostal, a match sends insertioninscrits, and a member record
 * fills the session and opens the lobby. The tests answer these requests by hand and read the
 * outcome from the alerts, the recorded requests, the session and the screen stack. TestEnv has to
 * be created before the screen, and being declared first it also outlives it. The session is a
 * singleton that tests share, so a test that looks at it clears it first.
 */
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/inscription.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The defaults pass every check, so a row that changes one entry shows the effect of that entry
// alone. The defaults stand for a woman (2) looking for a man (1).
struct Entries {
    QString pseudo = u"Lucie"_s;
    QString passe = u"secret1"_s;
    QString genre = u"2"_s; // empty: not chosen
    QString cherche = u"1"_s;
    QString annee = u"1990"_s;
    QString codepostal = u"35000"_s;
    QString ville = u"Rennes"_s;
};

// The two choices are made through the same slots as the buttons. An empty genre or cherche calls
// neither slot, which leaves the choice of a new screen null.
void fill(inscription *screen, const Entries &e)
{
    screen->setProperty("pseudo", e.pseudo);
    screen->setProperty("passe", e.passe);
    screen->setProperty("annee", e.annee);
    screen->setProperty("codepostal", e.codepostal);
    screen->setProperty("ville", e.ville);
    if (e.genre == "1"_L1)
        screen->vouseteshommes();
    else if (e.genre == "2"_L1)
        screen->vousetesfemmes();
    if (e.cherche == "1"_L1)
        screen->vousrecherchezhommes();
    else if (e.cherche == "2"_L1)
        screen->vousrecherchezfemmes();
}

// Reads the shared alert host rather than one screen, so an unexpected extra alert makes a
// comparison fail as well.
QStringList shownMessages()
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << a->message();
    return out;
}

// Counts back from today so that the age rows stay on the limit as years pass: during 2030,
// year(18) gives 2012.
QString year(int yearsAgo)
{
    return QString::number(QDate::currentDate().year() - yearsAgo);
}

} // namespace

// Lets QTest carry Entries in a data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Entries)

class TestInscription : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows follow the order of the checks in valider, and the numbers in some row names are
    // positions in that order. Rows with an empty message sit on the accepted side of a limit.
    void checks_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QString>("message"); // empty: every check passes

        // Each row starts from fresh valid entries, so no change leaks into the next. The
        // parameter is auto because every lambda passed in has its own type.
        auto row = [](const char *name, auto change, const QString &message) {
            Entries e;
            change(e);
            QTest::newRow(name) << e << message;
        };
        row(
            "all good", [](Entries &) {}, QString());
        // Three entries are missing here, yet one message is expected: the first failing check
        // ends the run.
        row(
            "empty pseudo and no gender wins with the pseudo",
            [](Entries &e) {
                e.pseudo.clear();
                e.genre.clear();
                e.cherche.clear();
            },
            u"Votre pseudo est vide"_s);
        row(
            "no own gender", [](Entries &e) { e.genre.clear(); },
            u"Vous n'avez pas indiqué si vous êtes un homme ou une femme"_s);
        row(
            "no sought gender", [](Entries &e) { e.cherche.clear(); },
            u"Vous n'avez pas indiqué si vous recherchez un homme ou une femme"_s);
        row(
            "pseudo of 2", [](Entries &e) { e.pseudo = u"Lu"_s; },
            u"Votre pseudo est trop court"_s);
        row(
            "pseudo of 3", [](Entries &e) { e.pseudo = u"Lui"_s; }, QString());
        // 25 is the longest pseudo accepted; the next row goes one over.
        row(
            "pseudo of 25", [](Entries &e) { e.pseudo = QString(25, u'a'); }, QString());
        row(
            "pseudo of 26", [](Entries &e) { e.pseudo = QString(26, u'a'); },
            u"Votre pseudo est trop long:25caractères au maximum"_s);
        // 24 letters and one surrogate pair make 25 characters but 26 UTF-16 units. The expected
        // message is about the allowed characters, not the length, so the length must not be taken
        // from QString::size(), which gives 26.
        row(
            "pseudo of 25 characters with one outside the BMP",
            [](Entries &e) { e.pseudo = QString(24, u'a') + QString::fromUcs4(U"\U0001F600"); },
            u"Votre pseudo ne doit contenir que des lettres sans accent ou des chiffres "_s);
        row(
            "accented pseudo", [](Entries &e) { e.pseudo = u"Zoé12"_s; },
            u"Votre pseudo ne doit contenir que des lettres sans accent ou des chiffres "_s);
        // A pattern ending in $ would let this through, because $ also matches just before a final
        // line feed.
        row(
            "pseudo with a trailing line feed", [](Entries &e) { e.pseudo = u"Lucie\n"_s; },
            u"Votre pseudo ne doit contenir que des lettres sans accent ou des chiffres "_s);
        row(
            "pseudo not trimmed", [](Entries &e) { e.pseudo = u" Lucie"_s; },
            u"Votre pseudo ne doit contenir que des lettres sans accent ou des chiffres "_s);
        row(
            "password with a hyphen", [](Entries &e) { e.passe = u"mot-de-passe"_s; },
            u"Votre passe ne doit contenir que des lettres sans accent ou des chiffres "_s);
        row(
            "empty password passes check 7, caught by check 8", [](Entries &e) { e.passe.clear(); },
            u"Votre mot de passe est vide"_s);
        row(
            "empty year", [](Entries &e) { e.annee.clear(); },
            u"Votre date de naissance est vide"_s);
        row(
            "year of three digits", [](Entries &e) { e.annee = u"199"_s; },
            u"Votre annee de naissance doit contenir 4 chiffres: par exemple 1991"_s);
        // Four characters long, so the length check accepts it and only the digits check can
        // refuse it.
        row(
            "year of four with a letter", [](Entries &e) { e.annee = u"19a0"_s; },
            u"Votre date de naissance ne doit contenir que des chiffres"_s);
        row(
            "empty postcode", [](Entries &e) { e.codepostal.clear(); },
            u"Votre codepostal est vide"_s);
        // 3500A has the right length and fails for its letter; 3500 in the next row is all digits
        // and fails for its length.
        row(
            "postcode of five with a letter fails 13 first",
            [](Entries &e) { e.codepostal = u"3500A"_s; },
            u"Votre code postal ne doit contenir que des chiffres"_s);
        row(
            "postcode of four digits", [](Entries &e) { e.codepostal = u"3500"_s; },
            u"Votre code postal doit contenir 5 chiffres"_s);
        row(
            "empty city", [](Entries &e) { e.ville.clear(); }, u"Votre ville est vide"_s);
        // The É is what fails here, not the hyphen: spaces in a city are themselves turned into
        // hyphens before it is sent.
        row(
            "accented city", [](Entries &e) { e.ville = u"Saint-Étienne"_s; },
            u"Votre ville ne doit contenir que des lettres sans accent"_s);
        row(
            "city with an apostrophe", [](Entries &e) { e.ville = u"L'Isle"_s; },
            u"Votre ville ne doit contenir que des lettres sans accent"_s);
        // Age is the difference of calendar years, without month or day: 17 is refused and 18
        // accepted, even for someone whose birthday is still to come this year.
        row(
            "born 17 calendar years ago", [](Entries &e) { e.annee = year(17); },
            u"Vous n'êtes pas majeur,le site est interdit aux mineurs"_s);
        row(
            "born 18 calendar years ago, whatever the birthday",
            [](Entries &e) { e.annee = year(18); }, QString());
    }
    void checks()
    {
        QFETCH(Entries, entries);
        QFETCH(QString, message);
        TestEnv env;
        std::unique_ptr<inscription> screen(env.open<inscription>(u"inscription"_s));
        fill(screen.get(), entries);
        screen->valider();
        if (message.isEmpty()) {
            QCOMPARE(shownMessages(), QStringList());
            // Passing the local checks sends the postcode check and nothing else; the registration
            // waits for its answer.
            QCOMPARE(env.net->names(), QStringList { u"verifvillecodepostal"_s });
            return;
        }
        // Exactly one alert must be there, which also makes constFirst() below valid.
        QCOMPARE(shownMessages(), QStringList { message });
        const Alert *shown = AlertHost::instance().alerts().constFirst();
        QCOMPARE(shown->width(), 200);
        QCOMPARE(shown->titre(), u"Attention"_s);
        QVERIFY(shown->okBool());
        // A local failure must not reach the server at all.
        QCOMPARE(env.net->names(), QStringList());
    }

    void choicesChangeWithinTheirPairOnly()
    {
        TestEnv env;
        std::unique_ptr<inscription> screen(env.open<inscription>(u"inscription"_s));
        QVERIFY(screen->quivousetes().isNull());
        // Own gender goes from 1 to 2 while the sought one is set in between; the second press
        // must replace the first and leave the sought 2 alone.
        screen->vouseteshommes();
        screen->vousrecherchezfemmes();
        screen->vousetesfemmes();
        QCOMPARE(screen->quivousetes(), u"2"_s);
        QCOMPARE(screen->quivousrecherchez(), u"2"_s);
    }

    void cityWithFiveSpacesNeedsTwoPresses()
    {
        TestEnv env;
        std::unique_ptr<inscription> screen(env.open<inscription>(u"inscription"_s));
        Entries e;
        e.pseudo.clear(); // a failing check does not undo the replacement
        e.ville = u"Saint Jean de Luz sur Mer"_s;
        fill(screen.get(), e);
        // The spy is attached after fill, so it counts only the changes that valider makes.
        QSignalSpy shown(screen.get(), &inscription::entriesChanged);
        screen->valider();
        // One press replaces at most four spaces. The name has five, so the space before Mer
        // survives until the second press, and the four replacements are reported as a single
        // change.
        QCOMPARE(screen->property("ville").toString(), u"Saint-Jean-de-Luz-sur Mer"_s);
        QCOMPARE(shown.count(), 1);
        screen->valider();
        QCOMPARE(screen->property("ville").toString(), u"Saint-Jean-de-Luz-sur-Mer"_s);
    }

    // Only a rows value of exactly 1 registers, as a number or as text; 2 is refused just like 0.
    void postcodeCheck_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("registers");
        QTest::newRow("rows 1") << R"({"rows":1,"indice":4,"nom_region":"Bretagne"})"_ba << true;
        QTest::newRow("rows \"1\"")
            << R"({"rows":"1","indice":"4","nom_region":"Bretagne"})"_ba << true;
        QTest::newRow("rows 0") << R"({"rows":0,"indice":0,"nom_region":""})"_ba << false;
        QTest::newRow("rows 2") << R"({"rows":2,"indice":0,"nom_region":""})"_ba << false;
    }
    void postcodeCheck()
    {
        QFETCH(QByteArray, result);
        QFETCH(bool, registers);
        TestEnv env;
        std::unique_ptr<inscription> screen(env.open<inscription>(u"inscription"_s));
        Entries e;
        e.ville = u"Le Rheu"_s;
        fill(screen.get(), e);
        screen->valider();
        const auto *check = env.net->last(u"verifvillecodepostal"_s);
        QCOMPARE(env.net->param(*check, u"codepostal"_s), u"35000"_s);
        // The space is already replaced in the check, so the city checked is the one registered.
        QCOMPARE(env.net->param(*check, u"ville"_s), u"Le-Rheu"_s);
        // The screen is busy from the request until its answer; a refusal ends this, as tested
        // below.
        QVERIFY(screen->isBusy());
        QVERIFY(env.net->reply(u"verifvillecodepostal"_s, result));
        if (!registers) {
            QCOMPARE(shownMessages(),
                QStringList {
                    u"Votre code postal ne correspond pas à la ville  \n que vous mentionnez"_s });
            QCOMPARE(env.net->count(u"insertioninscrits"_s), 0);
            QVERIFY(!screen->isBusy());
            return;
        }
        QCOMPARE(shownMessages(), QStringList());
        const auto *sent = env.net->last(u"insertioninscrits"_s);
        QVERIFY(sent);
        // A list of pairs also fixes the order of the parameters. The last two come from the
        // answer to the check: indice is sent as text even when it arrived as the number 4, and
        // nom_region goes out as nomregion.
        const QList<QPair<QString, QString>> expected { { u"pseudo"_s, u"Lucie"_s },
            { u"passe"_s, u"secret1"_s }, { u"genre"_s, u"2"_s }, { u"cherche"_s, u"1"_s },
            { u"annee"_s, u"1990"_s }, { u"codepostal"_s, u"35000"_s },
            { u"ville"_s, u"Le-Rheu"_s }, { u"indice"_s, u"4"_s },
            { u"nomregion"_s, u"Bretagne"_s } };
        QCOMPARE(sent->request.params, expected);
    }

    // An answer with rows means the pseudo is taken, whether the value is a number or text. A
    // member record carries no rows, and a result that cannot be read signs nobody in and shows no
    // message.
    void registration_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("pseudo taken")
            << R"({"rows":1})"_ba << u"Ce pseudo existe déjà veuillez en choisir un autre"_s
            << false;
        QTest::newRow("taken as text")
            << R"({"rows":"2"})"_ba << u"Ce pseudo existe déjà veuillez en choisir un autre"_s
            << false;
        QTest::newRow("member record")
            << R"({"pseudo":"Lucie","indice":17,"genre":"2","token":"ab12"})"_ba << QString()
            << true;
        QTest::newRow("unreadable result signs nobody in") << "<html>"_ba << QString() << false;
    }
    void registration()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, message);
        QFETCH(bool, signedIn);
        TestEnv env;
        // The session outlives the TestEnv, so without this the member signed in by one row would
        // still be there for the next, which expects an empty session.
        sessionpseudo::instance().clear();
        std::unique_ptr<inscription> screen(env.open<inscription>(u"inscription"_s));
        fill(screen.get(), {});
        screen->valider();
        // The registration request exists only once the postcode check has been answered, so the
        // two replies have to come in this order.
        QVERIFY(env.net->reply(u"verifvillecodepostal"_s, R"({"rows":1,"indice":4})"));
        QVERIFY(env.net->reply(u"insertioninscrits"_s, result));
        QCOMPARE(shownMessages(), message.isEmpty() ? QStringList() : QStringList { message });
        QCOMPARE(ScreenStack::instance().currentKind(), signedIn ? u"login"_s : u"inscription"_s);
        QCOMPARE(sessionpseudo::instance().pseudo(), signedIn ? u"Lucie"_s : QString());
        // The number 17 in the record is held as text.
        QCOMPARE(sessionpseudo::instance().indice(), signedIn ? u"17"_s : QString());
        // Signing in also hands the token to the transport.
        QCOMPARE(env.net->token(), signedIn ? "ab12"_ba : QByteArray());
        QVERIFY(!screen->isBusy());
    }

    void failedCheckEndsTheBusyStateAndShowsNothing()
    {
        TestEnv env;
        std::unique_ptr<inscription> screen(env.open<inscription>(u"inscription"_s));
        fill(screen.get(), {});
        screen->valider();
        screen->valider(); // nothing holds the button back: a second check goes out
        QCOMPARE(env.net->count(u"verifvillecodepostal"_s), 2);
        QVERIFY(env.net->fail(u"verifvillecodepostal"_s));
        // Busy covers both requests in flight: the first failure leaves one open, and only the
        // second ends the state.
        QVERIFY(screen->isBusy());
        QVERIFY(env.net->fail(u"verifvillecodepostal"_s));
        QVERIFY(!screen->isBusy());
        QCOMPARE(shownMessages(), QStringList());
        QCOMPARE(env.clock->activeTimers(), 0); // no heartbeat on this screen
    }

    void signInButtonOpensPagelogin()
    {
        TestEnv env;
        std::unique_ptr<inscription> screen(env.open<inscription>(u"inscription"_s));
        screen->pagedelog();
        QCOMPARE(ScreenStack::instance().currentKind(), u"pagelogin"_s);
        // The sign-in screen is opened without data; nothing typed here is passed on.
        QCOMPARE(ScreenStack::instance().currentData(), Record());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestInscription)
#include "tst_inscription.moc"
