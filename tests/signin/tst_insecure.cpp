#include "app/transportsecurity.h"
#include "session/sessionpseudo.h"
#include "testenv.h"
#include "views/inscription.h"
#include "views/login.h"
#include "views/pagelogin.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList shownAlerts()
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << a->message();
    return out;
}

/// Opens the screen of `kind` and makes it send its first request; the request's name.
std::pair<std::unique_ptr<Screen>, QString> started(TestEnv &env, const QString &kind)
{
    if (kind == u"pagelogin"_s) {
        auto *screen = env.open<pagelogin>(kind);
        screen->validation();
        return { std::unique_ptr<Screen>(screen), u"loginpseudo"_s };
    }
    if (kind == u"inscription"_s) {
        auto *screen = env.open<inscription>(kind);
        screen->setProperty("pseudo", u"Lucie"_s);
        screen->setProperty("passe", u"secret1"_s);
        screen->setProperty("annee", u"1990"_s);
        screen->setProperty("codepostal", u"35000"_s);
        screen->setProperty("ville", u"Rennes"_s);
        screen->vousetesfemmes();
        screen->vousrecherchezhommes();
        screen->valider();
        return { std::unique_ptr<Screen>(screen), u"verifvillecodepostal"_s };
    }
    // The lobby polls on its own from the start.
    ScreenStack::instance().open(u"pagelogin"_s);
    return { std::unique_ptr<Screen>(env.open<login>(kind)), u"dialoguedirect"_s };
}

} // namespace

/// A connection refused as insecure (an untrusted certificate or pin, clear text to another
/// machine): the screen tells the member once, and asks no more on its own.
class TestInsecure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { sessionpseudo::instance().clear(); }

    void toldOnceNoMoreAttempts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("cleartext");
        QTest::newRow("sign-in, certificate") << u"pagelogin"_s << false;
        QTest::newRow("sign-in, clear text") << u"pagelogin"_s << true;
        QTest::newRow("registration, certificate") << u"inscription"_s << false;
        QTest::newRow("lobby's polls, certificate") << u"login"_s << false;
        QTest::newRow("lobby's polls, clear text") << u"login"_s << true;
    }
    void toldOnceNoMoreAttempts()
    {
        QFETCH(QString, kind);
        QFETCH(bool, cleartext);
        TestEnv env;
        const auto [screen, name] = started(env, kind);
        QVERIFY(env.net->fail(name, { Failure::Insecure, 0, cleartext }));
        const QString notice = cleartext ? transportsecurity::cleartextNotice()
                                         : transportsecurity::insecureNotice();
        QCOMPARE(shownAlerts(), QStringList { notice });
        // Nothing more is sent on the screen's own, however long it stays.
        env.net->clear();
        env.clock->advance(30000);
        QCOMPARE(env.net->names(), QStringList());
        QCOMPARE(shownAlerts(), QStringList { notice });
    }

    // What the member asks again is refused again, and says so again.
    void toldAgainOnEachPress()
    {
        TestEnv env;
        std::unique_ptr<pagelogin> screen(env.open<pagelogin>(u"pagelogin"_s));
        for (int press = 1; press <= 2; ++press) {
            screen->validation();
            QVERIFY(env.net->fail(u"loginpseudo"_s, { Failure::Insecure }));
            QCOMPARE(shownAlerts().size(), press);
        }
    }
};

QTEST_MAIN(TestInsecure)
#include "tst_insecure.moc"
