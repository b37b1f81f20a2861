// The account's main paths against the reference server, through the real screens.
#include "app/environment.h"
#include "app/httptransport.h"
#include "app/ops/profile.h"
#include "app/ops/safety.h"
#include "app/ops/signin.h"
#include "app/screenstack.h"
#include "openalerts.h"
#include "popup/alert.h"
#include "popup/alerthost.h"
#include "serverprocess.h"
#include "views/compte.h"
#include "views/login.h"
#include "views/motdepasseoublie.h"
#include "views/nouveaumotdepasse.h"
#include "views/pagelogin.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// A QML module linked in statically has to be named like this, or its plugin is not registered and
// the engine cannot resolve the module's types.
Q_IMPORT_QML_PLUGIN(VelunorPlugin)

namespace {

/// Another device of the same member: its own transport and token.
struct OtherDevice {
    HttpTransport transport;
    explicit OtherDevice(const QUrl &url)
        : transport(url)
    {
    }
    /// The answer's body, or the failure's HTTP status as text.
    QByteArray call(const Request &request)
    {
        // The caller owns the reply, and it must outlive both spies, which are declared after it
        // and so go first. They are attached before the event loop runs again, so a result
        // delivered by the loop is caught.
        std::unique_ptr<Reply> reply(transport.send(request));
        QSignalSpy finished(reply.get(), &Reply::finished);
        QSignalSpy failed(reply.get(), &Reply::failed);
        // Whichever signal comes first ends the wait, up to ten seconds. A timeout gives a text
        // that matches neither a JSON body nor a status, so comparisons with "401" fail clearly.
        if (!QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, 10000))
            return "no answer";
        if (!failed.isEmpty())
            return QByteArray::number(failed.first().first().value<Failure>().httpStatus);
        return finished.first().first().toByteArray();
    }
    bool signIn(const QString &pseudo, const QString &passe)
    {
        const auto call = ops::loginpseudo(pseudo, passe);
        // The local call hides the method of that name, hence this->call.
        const ops::SignIn answer = call.decode(this->call(call.request));
        // The token is replaced before the answer is judged, so a refused sign-in also drops the
        // one this device held.
        transport.setToken(answer.record.value(u"token"_s).toString().toUtf8());
        return answer.usable();
    }
};

// Null while a screen of another type is on top, which lets the tests use it as a condition to
// wait on.
template <typename S> S *current()
{
    return qobject_cast<S *>(ScreenStack::instance().current());
}

void answerYes()
{
    // Plain notices and alerts already closed are passed over. Returning right after the press
    // also ends the loop before the list can change under it.
    for (Alert *a : AlertHost::instance().alerts())
        if (a->isOpen() && !a->okBool())
            return a->pressYes();
    QFAIL("no question open");
}

// The code of the last mail the server put in its outbox, or empty.
QString lastCode(const QString &dataPath)
{
    // Sorted by name, so "last" holds as long as the server's file names sort in the order the
    // mails were written.
    const QDir outbox(dataPath + u"/outbox"_s);
    const QStringList mails = outbox.entryList({ u"*.eml"_s }, QDir::Files, QDir::Name);
    if (mails.isEmpty())
        return {};
    QFile mail(outbox.filePath(mails.last()));
    if (!mail.open(QIODevice::ReadOnly))
        return {};
    // Kept as text, so leading zeros survive: "code : 004217" gives "004217". Without a match the
    // capture is empty, which callers read as no code yet.
    static const QRegularExpression six(u"code : ([0-9]{6})"_s);
    return six.match(QString::fromUtf8(mail.readAll())).captured(1);
}

} // namespace

// Runs the whole application in this process against one server process shared by all tests. Each
// test registers a member of its own, Sophie or Zoe, so neither depends on what the other left on
// the server. The screens act as one device and OtherDevice as a second, which shows what an
// operation on the first does to the sessions of the other.
class TestAccountServer : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<QQmlApplicationEngine> engine;

    // Signs in through the sign-in screen, then opens the account screen from the menu.
    compte *signInToAccount(const QString &pseudo, const QString &passe)
    {
        // Starts from an empty stack and puts sign-in above registration, the same arrangement a
        // sign-out leaves. Account pointers from before this call must not be used afterwards.
        ScreenStack::instance().reset();
        ScreenStack::instance().open(u"inscription"_s);
        ScreenStack::instance().open(u"pagelogin"_s);
        if (!QTest::qWaitFor([] { return current<pagelogin>() != nullptr; }))
            return nullptr;
        current<pagelogin>()->setProperty("pseudo", pseudo);
        current<pagelogin>()->setProperty("passe", passe);
        current<pagelogin>()->validation();
        // The login screen appears only after the server has accepted the sign-in, hence the
        // longer wait; a refusal ends in null, which the caller has to check.
        if (!QTest::qWaitFor([] { return current<login>() != nullptr; }, 10000))
            return nullptr;
        ScreenStack::instance().open(u"menu"_s);
        ScreenStack::instance().open(u"compte"_s);
        return QTest::qWaitFor([] { return current<compte>() != nullptr; }) ? current<compte>()
                                                                            : nullptr;
    }
    void closeAlerts()
    {
        for (Alert *a : AlertHost::instance().alerts())
            a->titleWindowClosed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments by their metatype, so the failure has to be
        // registered before the first spy on Reply::failed.
        qRegisterMetaType<Failure>();
        server = std::make_unique<ServerProcess>(
            QStringList { u"--demo"_s, u"--pwhash"_s, u"min"_s, u"--quiet"_s });
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
        // Must precede the loading of Main.qml, so that screens created from then on find a
        // transport pointing at this server.
        Environment::instance().install(std::make_shared<HttpTransport>(server->serviceUrl()),
            std::make_shared<QtScheduler>(),
            { server->serviceUrl(), u"127.0.0.1"_s, u"Velunor"_s });
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(u"qrc:/qt/qml"_s);
        engine->load(QUrl(u"qrc:/qt/qml/Velunor/app/Main.qml"_s));
        // load() returns nothing, so an empty list of root objects is how a QML error shows.
        QVERIFY(!engine->rootObjects().isEmpty());
    }
    void cleanupTestCase()
    {
        // Screens first, then the engine, and last the environment they send their requests
        // through.
        ScreenStack::instance().reset();
        engine.reset();
        Environment::instance().release();
    }
    // Runs after each test, failed ones included, so that no alert is left for the next one's
    // openMessages().
    void cleanup() { closeAlerts(); }

    void passwordSessionsExportAndDeletion()
    {
        OtherDevice phone(server->serviceUrl());
        QVERIFY(phone.signIn(u"Sophie"_s, u"x"_s) == false); // no such member yet
        const auto registration = ops::insertioninscrits({ u"Sophie"_s, u"secret1"_s, u"2"_s,
            u"1"_s, u"1991"_s, u"35000"_s, u"Rennes"_s, 0, {} });
        QVERIFY(registration.decode(phone.call(registration.request)).usable());
        // Gives the phone a session of its own, which the password change must end.
        QVERIFY(phone.signIn(u"Sophie"_s, u"secret1"_s));

        compte *account = signInToAccount(u"Sophie"_s, u"secret1"_s);
        QVERIFY(account);

        // A wrong current password, then the right one: the phone is signed out, not this.
        account->setProperty("ancien", u"mauvais1"_s);
        account->setProperty("nouveau", u"Neuf22"_s);
        account->setProperty("confirmation", u"Neuf22"_s);
        account->changermotdepasse();
        QTRY_COMPARE_WITH_TIMEOUT(
            openMessages(), QStringList { u"Votre mot de passe actuel est incorrect."_s }, 10000);
        closeAlerts();
        // Only the current password is typed again: the other two entries survived the refusal.
        account->setProperty("ancien", u"secret1"_s);
        account->changermotdepasse();
        QTRY_VERIFY_WITH_TIMEOUT(!openMessages().isEmpty(), 10000);
        QVERIFY2(openMessages().first().startsWith(u"Votre mot de passe a été changé."_s),
            qPrintable(openMessages().join(u'|')));
        closeAlerts();
        // Any request that needs a session would do as a probe; 401 shows that the phone's token
        // no longer counts.
        QCOMPARE(phone.call(ops::bloques().request), "401"_ba);
        // Proves the new password and opens a fresh session on the phone, the one that signing out
        // everywhere has to end further down.
        QVERIFY(phone.signIn(u"Sophie"_s, u"Neuf22"_s));

        // The export lands whole in the chosen file; a second one within the hour is refused.
        QTemporaryDir folder;
        const QString file = folder.filePath(u"mes-donnees.zip"_s);
        account->enregistrerdonnees(QUrl::fromLocalFile(file).toString());
        QTRY_VERIFY_WITH_TIMEOUT(!openMessages().isEmpty(), 10000);
        QCOMPARE(
            openMessages(), QStringList { u"Vos données ont été enregistrées dans "_s + file });
        QFile zip(file);
        QVERIFY(zip.open(QIODevice::ReadOnly));
        // The signature that opens a ZIP archive's first entry; an error body saved under that
        // name would not begin with it.
        QCOMPARE(zip.read(4), "PK\x03\x04"_ba);
        closeAlerts();
        account->enregistrerdonnees(folder.filePath(u"encore.zip"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!openMessages().isEmpty(), 10000);
        QVERIFY2(openMessages().first().startsWith(u"Vous avez déjà demandé vos données"_s),
            qPrintable(openMessages().join(u'|')));
        // A refused export must not leave an empty or partial file where the member chose to save.
        QVERIFY(!QFile::exists(folder.filePath(u"encore.zip"_s)));
        closeAlerts();

        // Signed out everywhere: this device is back on sign-in, the phone refused.
        account->deconnexionpartout();
        answerYes();
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"pagelogin"_s, 10000);
        QCOMPARE(phone.call(ops::bloques().request), "401"_ba);
        closeAlerts();

        // Deletion: a wrong password keeps the account; the right one ends it.
        account = signInToAccount(u"Sophie"_s, u"Neuf22"_s);
        QVERIFY(account);
        account->setProperty("passeSuppression", u"mauvais1"_s);
        account->supprimercompte();
        answerYes();
        QTRY_COMPARE_WITH_TIMEOUT(openMessages(),
            QStringList { u"Mot de passe incorrect. Votre compte n'a pas été supprimé."_s }, 10000);
        closeAlerts();
        // Still the same screen: a wrong password neither signs out nor leaves the account.
        account->setProperty("passeSuppression", u"Neuf22"_s);
        account->supprimercompte();
        answerYes();
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"pagelogin"_s, 10000);
        QCOMPARE(
            openMessages(), QStringList { u"Votre compte a été supprimé. Au revoir\u00a0!"_s });
        // The password was right until the deletion, so a refusal now means the member is gone.
        QVERIFY(!phone.signIn(u"Sophie"_s, u"Neuf22"_s));
    }

    void forgottenPasswordByMail()
    {
        OtherDevice phone(server->serviceUrl());
        const auto registration = ops::insertioninscrits(
            { u"Zoe"_s, u"secret1"_s, u"2"_s, u"1"_s, u"1990"_s, u"35000"_s, u"Rennes"_s, 0, {} });
        // The registration's answer already carries a token, so the phone needs no sign-in before
        // it saves the profile.
        phone.transport.setToken(registration.decode(phone.call(registration.request))
                                     .record.value(u"token"_s)
                                     .toString()
                                     .toUtf8());
        // The registration gave no mail address, and without one on the profile there would be
        // nowhere to send the code.
        ops::ProfileChange profile { u"Zoe"_s, u"zoe@example.org"_s, u"infirmiere"_s, u"Calme"_s,
            {}, u"Lyon"_s, u"69003"_s, u"1990"_s, u"170"_s, u"60"_s, u"8"_s, u"1"_s, u"1"_s, u"2"_s,
            u"2"_s, u"1"_s, u"2"_s, u"5"_s, u"1"_s, {}, {}, {} };
        const auto saved = ops::modifprofil(profile);
        QVERIFY(saved.decode(phone.call(saved.request)).saved);

        ScreenStack::instance().reset();
        ScreenStack::instance().open(u"inscription"_s);
        ScreenStack::instance().open(u"pagelogin"_s);
        QTRY_VERIFY(current<pagelogin>());
        // Typed on sign-in and carried over to the next screen, where envoyer is called without
        // entering it again.
        current<pagelogin>()->setProperty("pseudo", u"Zoe"_s);
        current<pagelogin>()->motdepasseoublie();
        QTRY_VERIFY(current<motdepasseoublie>());
        current<motdepasseoublie>()->envoyer();
        QTRY_VERIFY_WITH_TIMEOUT(current<nouveaumotdepasse>(), 10000);
        // The screen may move on before the mail can be read from the outbox, so this is a wait of
        // its own; lastCode stays empty until then.
        QTRY_VERIFY_WITH_TIMEOUT(!lastCode(server->dataPath()).isEmpty(), 10000);
        const QString code = lastCode(server->dataPath());

        nouveaumotdepasse *reset = current<nouveaumotdepasse>();
        // Wrong for certain: 000000 is used unless the server drew exactly that, and then 111111.
        reset->setProperty("code", code == u"000000"_s ? u"111111"_s : u"000000"_s);
        reset->setProperty("nouveau", u"Neuf22"_s);
        reset->setProperty("confirmation", u"Neuf22"_s);
        reset->valider();
        QTRY_VERIFY_WITH_TIMEOUT(!openMessages().isEmpty(), 10000);
        QVERIFY2(openMessages().first().startsWith(u"Ce code est incorrect"_s),
            qPrintable(openMessages().join(u'|')));
        closeAlerts();
        // One wrong try must not use up the code. The two password entries are still filled in, so
        // only the code is replaced.
        reset->setProperty("code", code);
        reset->valider();
        QTRY_COMPARE_WITH_TIMEOUT(ScreenStack::instance().currentKind(), u"pagelogin"_s, 10000);
        QCOMPARE(openMessages(),
            QStringList { u"Votre mot de passe a été changé. Connectez-vous avec le nouveau."_s });
        QCOMPARE(phone.call(ops::bloques().request), "401"_ba); // every session signed out
        // Both directions count: the old password has to stop working and the new one has to open
        // a session.
        QVERIFY(!phone.signIn(u"Zoe"_s, u"secret1"_s));
        QVERIFY(phone.signIn(u"Zoe"_s, u"Neuf22"_s));
    }
};

QTEST_MAIN(TestAccountServer)
#include "tst_account_server.moc"
