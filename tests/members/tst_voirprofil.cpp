/*
 * Drives the voirprofil screen over a fake transport and clock: reading one member's profile,
 * turning the answer into labels, and sending a coup de coeur. init opens the screen with a row
 * naming Paul, which sends recupprofil at once; the label tests answer that request, while the
 * crush tests leave it pending. Whether a crush may be sent depends on photomembrea in the session
 * singleton, which init sets to a value that permits it.
 */
#include "alerts.h"
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/voirprofil.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Several keys differ from the screen's accessors, such as cheveuxx for cheveux() and tailles for
// taille(), so respelling one here would break its label. age is a number while the other values
// are text, and photoc is empty to cover a slot without a picture.
const QByteArray profile
    = R"({"pseudo":"Paul","indice":"5","photoa":"http://h/a.jpg",)"
      R"("photob":"http://h/b.jpg","photoc":"","photod":"http://h/d.jpg","pays":"France",)"
      R"("region":"Bretagne","ville":"Rennes","sex":"Il","age":30,"origines":"Europeenne",)"
      R"("religions":"agnostique","cheveuxx":"brun","yeuxx":"bleu","tailles":"180","poidss":"75",)"
      R"("fumeurs":"Non Fumeur","sportifs":"Sportif","interets":"Voyage",)"
      R"("matrimoniales":"Celibataire","enfantss":"Sans enfants","professions":"infirmier",)"
      R"("descriptions":"Calme"})";

// The alerts are compared character for character, so accents and spacing must match the screen's
// text, including the two spaces in noPhoto.
const QString sent = u"Votre coup de coeur a été envoyé"_s;
const QString before = u"Vous avez dejà envoyé un coup de coeur à Paul"_s;
const QString noPhoto
    = u"Pour envoyer un coup  de coeur vous devez uploader une photo à votre pseudo"_s;

} // namespace

class TestVoirprofil : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<voirprofil> screen;

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // The crush tests count on this value: "3" lets the request out, while the values in
        // crushNeedsTheFirstPhotoOnline_data do not.
        sessionpseudo::instance().setPhotomembrea(u"3"_s);
        ScreenStack::instance().open(u"login"_s);
        // From the lobby the data is the connected-member row.
        screen.reset(env->open<voirprofil>(u"voirprofil"_s,
            { { u"pseudo"_s, u"Paul"_s }, { u"photo"_s, u"http://h/p.jpg"_s },
                { u"region"_s, u"Bretagne"_s }, { u"genre"_s, u"1"_s } }));
    }
    void cleanup()
    {
        // The screen goes before the environment it was opened in, and the session value is
        // cleared because the singleton outlives the test.
        screen.reset();
        env.reset();
        sessionpseudo::instance().setPhotomembrea(QString());
    }

    void openingReadsTheProfileOnce()
    {
        QCOMPARE(env->net->names(), QStringList { u"recupprofil"_s });
        const auto *read = env->net->last(u"recupprofil"_s);
        QCOMPARE(read->request.operation.path, u"voirprofil/recupprofil"_s);
        QCOMPARE(env->net->param(*read, u"pseudo"_s), u"Paul"_s);
        // 6000 ms of fake time make three deconnexion, one per 2000 ms; comparing the whole tail
        // of the names also shows that no second recupprofil is sent.
        env->clock->advance(6000);
        QCOMPARE(env->net->names().mid(1),
            (QStringList { u"deconnexion"_s, u"deconnexion"_s, u"deconnexion"_s }));
    }

    void labelsWithTheirPrefixesAndSuffixes()
    {
        QVERIFY(env->net->reply(u"recupprofil"_s, profile));
        QCOMPARE(screen->age(), u": 30 ans"_s); // a number as well as a text
        QCOMPARE(screen->sex(), u"Il a"_s);
        // This list and the expected one below follow the same order, so a new label must go at
        // the same place in both.
        const QStringList labels { screen->pays(), screen->region(), screen->ville(),
            screen->origine(), screen->religion(), screen->cheveux(), screen->yeux(),
            screen->taille(), screen->poids(), screen->fumeur(), screen->sportif(),
            screen->loisir(), screen->matrimoniale(), screen->enfants(), screen->profession(),
            screen->description() };
        QCOMPARE(labels,
            (QStringList { u": France"_s, u": Bretagne"_s, u": Rennes"_s, u": Europeenne"_s,
                u": agnostique"_s, u": brun"_s, u": bleu"_s, u": 180"_s, u": 75"_s,
                u": Non Fumeur"_s, u": Sportif"_s, u": Voyage"_s, u": Celibataire"_s,
                u": Sans enfants"_s, u": infirmier"_s, u": Calme"_s }));
        // The photo addresses pass through without the ": " prefix, and an empty one stays empty.
        QCOMPARE((QStringList {
                     screen->photoa(), screen->photob(), screen->photoc(), screen->photod() }),
            (QStringList {
                u"http://h/a.jpg"_s, u"http://h/b.jpg"_s, QString(), u"http://h/d.jpg"_s }));
    }

    void missingFieldsLeaveTheirLabels()
    {
        QVERIFY(env->net->reply(u"recupprofil"_s, R"({"sex":"Elle","age":"","ville":"Brest"})"));
        QCOMPARE(screen->sex(), u"Elle a"_s);
        // An age that is present but empty still gets its prefix and suffix, hence the two spaces:
        // ": " + "" + " ans".
        QCOMPARE(screen->age(), u":  ans"_s);
        QCOMPARE(screen->ville(), u": Brest"_s);
        // A key absent from the answer gets no prefix either, unlike the empty age above.
        QCOMPARE(screen->pays(), QString());
        QCOMPARE(screen->photoa(), QString());
    }

    void crushNeedsTheFirstPhotoOnline_data()
    {
        QTest::addColumn<QString>("photomembrea");
        QTest::newRow("empty") << QString();
        QTest::newRow("0") << u"0"_s;
        QTest::newRow("1") << u"1"_s;
        // This begins with the accepted 3, so a test of the first character alone would let it
        // pass.
        QTest::newRow("30") << u"30"_s;
    }
    void crushNeedsTheFirstPhotoOnline()
    {
        QFETCH(QString, photomembrea);
        // Set after the screen has opened: the check must go by the value current when
        // coupdecoeurs is called.
        sessionpseudo::instance().setPhotomembrea(photomembrea);
        screen->coupdecoeurs();
        QCOMPARE(alertMessages(), QStringList { noPhoto });
        QCOMPARE(env->net->count(u"requetecoupdecoeur"_s), 0);
    }

    // Each use sends one request, and each answer shows its own message.
    void crushAnswers()
    {
        screen->coupdecoeurs();
        screen->coupdecoeurs();
        screen->coupdecoeurs();
        screen->coupdecoeurs();
        QCOMPARE(env->net->count(u"requetecoupdecoeur"_s), 4);
        QCOMPARE(env->net->param(*env->net->last(u"requetecoupdecoeur"_s), u"pseudo"_s), u"Paul"_s);
        // ligne 0 gives the sent message; 1 as text and 2 as a number both give the one for an
        // earlier crush. Four answers therefore make three alerts. That message names Paul
        // although recupprofil is still unanswered, so the name comes from the data the screen was
        // opened with.
        for (const QByteArray &answer :
            { R"({"ligne":0})"_ba, R"({"ligne":"1"})"_ba, R"({"ligne":2})"_ba, R"({"rows":1})"_ba })
            QVERIFY(env->net->reply(u"requetecoupdecoeur"_s, answer));
        // Replies go to the last request first; an answer without ligne says nothing.
        QCOMPARE(alertMessages(), (QStringList { sent, before, before }));
    }

    void backGoesBackToTheLobby()
    {
        screen->retourpageprecedente();
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        // Leaving must also stop the timer behind deconnexion.
        QCOMPARE(env->clock->activeTimers(), 0);
    }
};

QTEST_MAIN(TestVoirprofil)
#include "tst_voirprofil.moc"
