// The profile editor: first contents, the twelve lists, the nineteen tests, the save and the
// pseudonym it leaves in force, the photo upload.
#include "base64lines.h"
#include "filechooserrequest.h"
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/modificationprofil.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
namespace lists = profilelists;

namespace {

// The answer of the town check when town and postcode belong together: one row. Its indice and
// region are sent on with the save.
const QByteArray matches = R"({"rows":1,"indice":812,"nom_region":"Bretagne","code_region":"53"})";

QStringList shownMessages()
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << a->message();
    return out;
}

void signIn(const QString &indice = u"345"_s)
{
    sessionpseudo &s = sessionpseudo::instance();
    // The session is one object for the whole process, so what an earlier test left has to go
    // first.
    s.clear();
    s.setPseudo(u"Lucie"_s);
    s.setIndice(indice);
    s.setMail(u"lucie@example.org"_s);
    s.setProfession(u"infirmière"_s);
    s.setDescription(u"Calme"_s);
    s.setTelephone(u"0600000000"_s);
}

// Picks the row whose value is given, as the member would with the list.
void pick(modificationprofil &screen, lists::List list, const QString &value)
{
    const QList<lists::Row> &rows = lists::rows(list);
    // Searched from the end, so the later of two rows with the same value is taken. Religion has
    // such a pair: its title and its last row both have an empty value.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (rows[i].value == value) {
            screen.choisir(list, int(i));
            return;
        }
    }
    // Returns from this helper only; the calling test goes on with the list unchosen but is
    // already marked as failed.
    QFAIL("no such row");
}

// One acceptable value for each list, in the order of the list numbers: year, height, weight,
// religion, origin, hair, eyes, smoker, sport, children, leisure, marital status. A change in that
// order has to be made here too.
const QString goodValues[lists::Count] = { u"1980"_s, u"170"_s, u"60"_s, u"8"_s, u"1"_s, u"2"_s,
    u"3"_s, u"2"_s, u"1"_s, u"2"_s, u"5"_s, u"1"_s };

// Fills in a form that passes the tests. The list given as unchosen is left untouched, which is
// not the same as going back to its title row; -1 matches no list and fills them all.
void fillEverything(modificationprofil &screen, int unchosen = -1)
{
    for (int list = 0; list < lists::Count; ++list) {
        if (list != unchosen)
            pick(screen, lists::List(list), goodValues[list]);
    }
    screen.setProperty("inputville", u"Rennes"_s);
    screen.setProperty("inputcodepostal", u"35000"_s);
}

using Change = std::function<void(modificationprofil &)>;

} // namespace

// Lets a table row carry a function that alters the form.
Q_DECLARE_METATYPE(Change)

class TestModificationprofil : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so changes to the session do not carry over.
    void init() { signIn(); }

    void firstContentsAndLists()
    {
        // Declared before the screen, here and below, so that the environment is still there when
        // the screen is destroyed.
        TestEnv env;
        // Whatever the record from the profile screen holds, nothing is chosen.
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s,
                { { u"religion"_s, u"agnostique"_s }, { u"ville"_s, u"Lyon"_s } }));
        QCOMPARE(screen->property("inputpseudo"), u"Lucie"_s);
        QCOMPARE(screen->property("inputmail"), u"lucie@example.org"_s);
        QCOMPARE(screen->property("inputprofession"), u"infirmière"_s);
        QCOMPARE(screen->property("inputdescription"), u"Calme"_s);
        QCOMPARE(screen->property("inputtelephone"), u"0600000000"_s);
        // Town and postcode start empty although the record passed in has a town: the fields above
        // come from the session, which signIn gives neither.
        QCOMPARE(screen->property("inputville"), QString());
        QCOMPARE(screen->property("inputcodepostal"), QString());
        for (int list = 0; list < lists::Count; ++list)
            QCOMPARE(screen->valeur(lists::List(list)), QString());

        const QVariantList shown = screen->listes();
        QCOMPARE(shown.size(), 12);
        auto rows = [&](int list) { return shown[list].toMap().value(u"lignes"_s).toList(); };
        // Joins label and value into one text, so a single comparison covers both. A title row has
        // no value and reads "Religion=".
        auto row = [&](int list, int i) {
            const QVariantMap r = rows(list).at(i).toMap();
            return r.value(u"label"_s).toString() + u'=' + r.value(u"value"_s).toString();
        };
        // List, number of rows, first and last row. The counts include both ends: 1917 to 2014 is
        // 98 years, 100 to 214 is 115 heights, 40 to 129 is 90 weights. These three start directly
        // with a value; the others start with a title row.
        const QList<std::tuple<int, int, QString, QString>> expected {
            { lists::Naissance, 98, u"1917=1917"_s, u"2014=2014"_s },
            { lists::Taille, 115, u"100=100"_s, u"214=214"_s },
            { lists::Poids, 90, u"40=40"_s, u"129=129"_s },
            { lists::Religion, 12, u"Religion="_s, u"Peu importe="_s },
            { lists::Origines, 9, u"Origine="_s, u"Metis Maghrébin blanc=8"_s },
            { lists::Cheveuxx, 8, u"Cheveux="_s, u"rasé=7"_s },
            { lists::Yeuxx, 6, u"Yeux="_s, u"gris=5"_s },
            { lists::Fumeurs, 3, u"Fumez vous="_s, u"Non Fumeur=2"_s },
            { lists::Sportifs, 3, u"Sport="_s, u"Non Sportif=2"_s },
            { lists::Enfants, 3, u"Progéniture="_s, u"Sans enfants=2"_s },
            { lists::Loisirs, 12, u"Divertissement="_s, u"Cinema=11"_s },
            { lists::Matrimoniales, 6, u"Matrimoniale="_s, u"Concubinage=5"_s },
        };
        for (const auto &[list, count, first, last] : expected) {
            QCOMPARE(rows(list).size(), count);
            QCOMPARE(row(list, 0), first);
            QCOMPARE(row(list, count - 1), last);
        }
        // Rows from the middle, where the value is again the row's position and accents have to
        // survive.
        QCOMPARE(row(lists::Religion, 9), u"athée=9"_s);
        QCOMPARE(row(lists::Loisirs, 8), u"discothèque=8"_s);
        QCOMPARE(row(lists::Matrimoniales, 2), u"Divorcé=2"_s);

        // Only a change of selection sets a value; a title row sets it back to nothing.
        screen->choisir(lists::Cheveuxx, 3);
        QCOMPARE(screen->valeur(lists::Cheveuxx), u"3"_s);
        screen->choisir(lists::Cheveuxx, 0);
        QCOMPARE(screen->valeur(lists::Cheveuxx), QString());
        // A row or a list that does not exist is ignored.
        screen->choisir(lists::Cheveuxx, 99);
        screen->choisir(42, 1);
        QCOMPARE(screen->valeur(lists::Cheveuxx), QString());
    }

    // Each row spoils one thing in a good form and names the message expected. The number in a
    // row's name is that of the test that should stop the save; several rows spoil more than one
    // thing, to show which test comes first.
    void nineteenTests_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("unchosen"); // a list the member never touches
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message"); // the success message when every test passes
        const QString saved
            = u"Vos modification on été prise encompte elles seront en ligne apres validation"_s;
        const QString mismatch
            = u"Votre code postal ne correspond pas à la ville  \n que vous mentionnez"_s;
        auto row = [&](const char *name, const Change &change, const QString &message,
                       const QByteArray &answer = matches, int unchosen = -1) {
            QTest::newRow(name) << change << unchosen << answer << message;
        };
        // For rows where an untouched list or the server's answer makes the difference, or where
        // nothing is wrong.
        const Change nothing = [](modificationprofil &) {};
        auto field = [](const char *name, const QString &value) -> Change {
            // Captures by value, because the function runs in the test itself, long after this one
            // has returned.
            return [=](modificationprofil &s) { s.setProperty(name, value); };
        };
        auto title = [](lists::List list) -> Change {
            return [=](modificationprofil &s) { s.choisir(list, 0); };
        };
        // Pseudonym, mail, year and town check are all wrong at once; the message must be the one
        // about the pseudonym.
        row(
            "1 pseudonym, before everything",
            [](modificationprofil &s) {
                s.setProperty("inputpseudo", QString());
                s.setProperty("inputmail", QString());
            },
            u"vous n' avez pas indiqué votre pseudo"_s, R"({"rows":0})", lists::Naissance);
        row("2 mail", field("inputmail", {}), u"vous n'avez pas indiqué votre mail"_s);
        // The list was never touched here. Later rows go back to a title row instead; both must
        // count as not chosen.
        row("3 year", nothing, u"vous n'avez pas indique votre annee de naissance"_s, matches,
            lists::Naissance);
        row("4 height", nothing, u"vous n'avez pas indiqué votree taillel"_s, matches,
            lists::Taille);
        row("5 weight", nothing, u"vous n'avez pas indique votre poids"_s, matches, lists::Poids);
        row("8 origin never chosen", nothing, u"vous n'avez pas indique votre origine"_s, matches,
            lists::Origines);
        row("6 profession", field("inputprofession", {}),
            u"vous n'avez pas indique votre profession"_s);
        row("7 religion title", title(lists::Religion),
            u"vous n'avez pas indiqué votre religion"_s);
        // Row 11 is a real choice on the screen but has an empty value like the title, so it is
        // refused with the same message.
        row(
            "7 religion Peu importe", [](modificationprofil &s) { s.choisir(lists::Religion, 11); },
            u"vous n'avez pas indiqué votre religion"_s);
        row("8 origin", title(lists::Origines), u"vous n'avez pas indique votre origine"_s);
        row("9 hair", title(lists::Cheveuxx), u"vous n'avez pas indique la couleur de cheveux"_s);
        row("10 eyes", title(lists::Yeuxx), u"vous n'avez pas indique la couleur de vos yeux"_s);
        row("11 smoker", title(lists::Fumeurs), u"vous n'avez pas indique si vous etes fumeur"_s);
        row("12 sport", title(lists::Sportifs), u"vous n'avez pas indique si vous etes sportif"_s);
        row("13 children", title(lists::Enfants),
            u"vous n'avez pas indique si vous avez des enfants"_s);
        row("14 leisure", title(lists::Loisirs), u"vous n'avez pas indiqué vos loisirs"_s);
        row("15 marital", title(lists::Matrimoniales),
            u"vous n'avez pas indique votre situation matrimoniale"_s);
        row("16 description", field("inputdescription", {}),
            u"vous n'avez pas rempli  le champs description"_s);
        row("17 all good", nothing, saved);
        // The number of rows may arrive as text, the region may be missing from the answer, and
        // the telephone is optional.
        row("17 rows as text, empty telephone", field("inputtelephone", {}), saved,
            R"({"rows":"1","indice":"812"})");
        // Both 18 and 19 could object here. The message about the empty field wins, so that test
        // comes first.
        row("18 rows 0 and an empty town", field("inputville", {}),
            u"vous n'avez pas indiqué votre code postal ou votre ville"_s, R"({"rows":0})");
        row("18 rows 2 and an empty postcode", field("inputcodepostal", {}),
            u"vous n'avez pas indiqué votre code postal ou votre ville"_s, R"({"rows":2})");
        row("19 rows 0", nothing, mismatch, R"({"rows":0,"indice":0})");
        // An answer without a row count is treated like 0 rows.
        row("19 rows missing", nothing, mismatch, "{}");
        // An answer that cannot be parsed leaves the editor open without a message, and nothing is
        // saved.
        row("not JSON: no message", nothing, QString(), "<html>oops");
    }
    void nineteenTests()
    {
        QFETCH(Change, change);
        QFETCH(int, unchosen);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        TestEnv env;
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s));
        fillEverything(*screen, unchosen);
        // Applied before the press, so the tests see the altered form.
        change(*screen);
        screen->envoimodif();
        // Every test waits for the check's answer.
        QCOMPARE(env.net->names(), QStringList { u"verifvillecodepostal"_s });
        QVERIFY(shownMessages().isEmpty());
        QVERIFY(env.net->reply(u"verifvillecodepostal"_s, answer));
        QCOMPARE(shownMessages(), message.isEmpty() ? QStringList() : QStringList { message });
        // The success text marks the rows that save; in the others no save may be sent and the
        // editor must stay in front.
        const bool saved = message.startsWith(u"Vos modification"_s);
        QCOMPARE(env.net->count(u"modifprofil"_s), saved ? 1 : 0);
        // The profile screen comes up as soon as the save is sent: its answer has not been given
        // at this point.
        QCOMPARE(ScreenStack::instance().currentKind(),
            saved ? u"monprofil"_s : u"modificationprofil"_s);
        // One timer is expected while the editor is open and none once it has been left.
        QCOMPARE(env.clock->activeTimers(), saved ? 0 : 1);
    }

    void unchangedFormStopsAtTest3()
    {
        TestEnv env;
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s));
        screen->envoimodif();
        // Pseudonym and mail are filled in from the session, so tests 1 and 2 pass and the year is
        // the first thing missing. The 0 rows do not matter yet.
        QVERIFY(env.net->reply(u"verifvillecodepostal"_s, R"({"rows":0})"));
        QCOMPARE(
            shownMessages(), QStringList { u"vous n'avez pas indique votre annee de naissance"_s });
    }

    void pressValuesAgainstFieldsAtTheAnswer()
    {
        TestEnv env;
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s));
        fillEverything(*screen);
        screen->envoimodif();
        // Tests 1, 2, 6 and 16 read what was taken at the press...
        for (const char *name :
            { "inputpseudo", "inputmail", "inputprofession", "inputdescription" })
            screen->setProperty(name, QString());
        // ...tests 18 and 19 the fields as they are now.
        screen->setProperty("inputville", QString());
        // Had the emptied pseudonym been read now, test 1 would have stopped the save; the message
        // from test 18 shows which values were used.
        QVERIFY(env.net->reply(u"verifvillecodepostal"_s, R"({"rows":0})"));
        QCOMPARE(shownMessages(),
            QStringList { u"vous n'avez pas indiqué votre code postal ou votre ville"_s });
    }

    void onlyTheFirstBlankOfTheTownBecomesAHyphen()
    {
        QCOMPARE(modificationprofil::villePourVerification(u"Saint Jean de Luz"_s),
            u"Saint-Jean de Luz"_s);
        QCOMPARE(modificationprofil::villePourVerification(u"Rennes"_s), u"Rennes"_s);
        TestEnv env;
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s));
        fillEverything(*screen);
        // Two blanks in a row: the first becomes the hyphen and the second stays, which gives "Le-
        // Mans".
        screen->setProperty("inputville", u"Le  Mans"_s);
        screen->envoimodif();
        const auto *check = env.net->last(u"verifvillecodepostal"_s);
        QCOMPARE(env.net->param(*check, u"ville"_s), u"Le- Mans"_s);
        QCOMPARE(env.net->param(*check, u"codepostal"_s), u"35000"_s);
        // The hyphen is for the request; what the member typed is left alone.
        QCOMPARE(screen->property("inputville"), u"Le  Mans"_s);
    }

    void saveSendsTheProfileAndTheSessionFollowsTheAnswer()
    {
        TestEnv env;
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s));
        fillEverything(*screen);
        screen->setProperty("inputpseudo", u"Lucille"_s);
        // The blank at the end is deliberate: the session must receive the address without it.
        screen->setProperty("inputmail", u"lucille@example.org "_s);
        screen->setProperty("inputville", u"Saint Malo"_s);
        screen->envoimodif();
        QVERIFY(env.net->reply(u"verifvillecodepostal"_s, matches));
        const auto *save = env.net->last(u"modifprofil"_s);
        QVERIFY(save && save->request.writes);
        // The town goes out with its hyphen. The indice is 812 from the answer of the town check,
        // not the member's own 345, and the region comes from that answer as well.
        const QList<std::pair<QString, QString>> expected { { u"pseudo"_s, u"Lucille"_s },
            { u"ville"_s, u"Saint-Malo"_s }, { u"codepostal"_s, u"35000"_s },
            { u"naissance"_s, u"1980"_s }, { u"taille"_s, u"170"_s }, { u"poids"_s, u"60"_s },
            { u"religion"_s, u"8"_s }, { u"origines"_s, u"1"_s }, { u"cheveuxx"_s, u"2"_s },
            { u"yeuxx"_s, u"3"_s }, { u"fumeurs"_s, u"2"_s }, { u"sportifs"_s, u"1"_s },
            { u"enfants"_s, u"2"_s }, { u"loisirs"_s, u"5"_s }, { u"matrimoniales"_s, u"1"_s },
            { u"indice"_s, u"812"_s }, { u"nom_region"_s, u"Bretagne"_s },
            { u"code_region"_s, u"53"_s }, { u"telephone"_s, u"0600000000"_s } };
        for (const auto &[key, value] : expected)
            QCOMPARE(env.net->param(*save, key), value);
        // The answer has to be handled without the screen, since the member may have left it. Code
        // that touched the editor here would use a destroyed object.
        screen.reset(); // the editor is gone before the answer

        // The server kept its own pseudonym in force (a taken one is refused).
        QCOMPARE(sessionpseudo::instance().pseudo(), u"Lucie"_s);
        QVERIFY(env.net->reply(u"modifprofil"_s, R"({"ok":1,"pseudo":"Lucie2"})"));
        // The name comes from the answer, not from the field, where "Lucille" was typed. The
        // answer has no mail address, so that one is taken from what was sent, trimmed.
        QCOMPARE(sessionpseudo::instance().pseudo(), u"Lucie2"_s);
        QCOMPARE(sessionpseudo::instance().mail(), u"lucille@example.org"_s);
    }

    void failedSaveLeavesTheSession()
    {
        TestEnv env;
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s));
        fillEverything(*screen);
        screen->setProperty("inputpseudo", u"Lucille"_s);
        screen->envoimodif();
        QVERIFY(env.net->reply(u"verifvillecodepostal"_s, matches));
        // A refused save must leave the old pseudonym in force, as the server has not taken the
        // new one.
        QVERIFY(env.net->fail(u"modifprofil"_s, Failure::refused(400)));
        QCOMPARE(sessionpseudo::instance().pseudo(), u"Lucie"_s);
    }

    // chiffre1 is the last two digits of the indice and chiffre2 the two before them, with zeros
    // put in front where digits are missing. 345 counts as 0345 and gives 45 and 03; of 123456 the
    // leading 12 is not used.
    void photoPathParts_data()
    {
        QTest::addColumn<QString>("indice");
        QTest::addColumn<QString>("chiffre1");
        QTest::addColumn<QString>("chiffre2");
        QTest::newRow("7") << u"7"_s << u"07"_s << u"00"_s;
        QTest::newRow("345") << u"345"_s << u"45"_s << u"03"_s;
        QTest::newRow("123456") << u"123456"_s << u"56"_s << u"34"_s;
    }
    void photoPathParts()
    {
        QFETCH(QString, indice);
        QFETCH(QString, chiffre1);
        QFETCH(QString, chiffre2);
        // Replaces the sign-in done by init, so the screen opens with this row's indice.
        signIn(indice);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"photo.jpg"_s);
        QImage picture(900, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(path, "JPEG", 90));

        TestEnv env;
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s));
        screen->choisirPhoto();
        QVERIFY(screen->fileChooser() && screen->fileChooser()->isPending());
        QCOMPARE(screen->fileChooser()->nameFilter(), u"JPEGs (*.jpg *.jpeg)"_s);
        screen->fileChooser()->choose(QUrl::fromLocalFile(path).toString());
        // True while the upload waits for its answer.
        QVERIFY(screen->envoiPhoto());
        const auto *upload = env.net->last(u"envoi"_s);
        QVERIFY(upload);
        // Collects the keys in the order sent, so the comparison fixes the order as well as the
        // names.
        QStringList keys;
        for (const auto &[key, value] : upload->request.params)
            keys << key;
        QCOMPARE(keys, (QStringList { u"image"_s, u"chiffre1"_s, u"chiffre2"_s, u"indice"_s }));
        QCOMPARE(env.net->param(*upload, u"chiffre1"_s), chiffre1);
        QCOMPARE(env.net->param(*upload, u"chiffre2"_s), chiffre2);
        QCOMPARE(env.net->param(*upload, u"indice"_s), indice);

        const QByteArray image = env.net->param(*upload, u"image"_s).toLatin1();
        QImage sent;
        QVERIFY(sent.loadFromData(QByteArray::fromBase64(image), "JPEG"));
        // The photo is reduced to the 300 box before it is sent: 900 by 600 becomes 300 by 200.
        QCOMPARE(sent.size(), QSize(300, 200));
    }

    // The answer must be exactly the two letters "ok": a line feed after them, capitals or a JSON
    // object show no message.
    void onlyOkShowsThePhotoMessage_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("ok") << "ok"_ba << true;
        QTest::newRow("ok with a line feed") << "ok\n"_ba << false;
        QTest::newRow("json") << R"({"ok":1})"_ba << false;
        QTest::newRow("OK") << "OK"_ba << false;
    }
    void onlyOkShowsThePhotoMessage()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"photo.jpg"_s);
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(path, "JPEG"));
        TestEnv env;
        std::unique_ptr<modificationprofil> screen(
            env.open<modificationprofil>(u"modificationprofil"_s));
        screen->choisirPhoto();
        screen->fileChooser()->choose(path);
        QVERIFY(env.net->reply(u"envoi"_s, answer));
        // The upload counts as finished after any answer, including one that shows no message.
        QVERIFY(!screen->envoiPhoto());
        QCOMPARE(shownMessages(),
            shown ? QStringList { u"Votre photo a bien été ajoutée ,elle sera visible par les "
                                  "connectés après validation"_s }
                  : QStringList());
        // A cancelled chooser sends nothing and shows nothing.
        screen->choisirPhoto();
        screen->fileChooser()->cancel();
        // Still the one upload from before the cancel.
        QCOMPARE(env.net->count(u"envoi"_s), 1);
        QCOMPARE(env.clock->activeTimers(), 1);
    }

    // Three bytes make four characters, so a full line of 76 holds 57 bytes. A full line is
    // followed by a line feed, even as the last one, hence the trailing 0; a shorter last line has
    // none. 150 bytes are 57, 57 and 36, which gives 76, 76 and 48.
    void base64LineLength_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QList<int>>("lines"); // lengths, a trailing 0 when it ends in a line feed
        QTest::newRow("empty") << 0 << QList<int> { 0 };
        QTest::newRow("one short line") << 10 << QList<int> { 16 };
        QTest::newRow("exactly one line") << 57 << QList<int> { 76, 0 };
        // The 58th byte alone still takes a whole group of four characters, padding included.
        QTest::newRow("one line and a character group") << 58 << QList<int> { 76, 4 };
        QTest::newRow("two lines and a short one") << 150 << QList<int> { 76, 76, 48 };
    }
    void base64LineLength()
    {
        QFETCH(int, bytes);
        QFETCH(QList<int>, lines);
        QByteArray data(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            data[i] = char(i * 37 + 11);
        const QByteArray text = base64Lines(data);
        QList<int> lengths;
        for (const QByteArray &line : text.split('\n'))
            lengths << int(line.size());
        QCOMPARE(lengths, lines);
        // Decoding skips the line feeds, so the lines must give back the original bytes.
        QCOMPARE(QByteArray::fromBase64(text), data);
        QVERIFY(!text.contains('\r'));
    }
};

QTEST_MAIN(TestModificationprofil)
#include "tst_modificationprofil.moc"
