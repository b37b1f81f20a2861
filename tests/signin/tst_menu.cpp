/*
 * Drives the menu and account screens over a fake transport and a virtual clock moved by
 * advance(), and checks which requests go out and when. Each test builds its TestEnv before the
 * screen, so the screen is destroyed first, while the transport and clock still exist. The
 * heartbeat is the deconnexion request, due every 2000 ms, and its count tells whether a screen's
 * timer is still running. The last test replaces the directly opened screens with the real QML
 * shell.
 */
#include "testenv.h"
#include "views/compte.h"
#include "views/menu.h"

#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTest>

using namespace Qt::StringLiterals;

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

class TestMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneCountThenOnlyTheHeartbeat()
    {
        TestEnv env;
        std::unique_ptr<menu> screen(env.open<menu>(u"menu"_s));
        QCOMPARE(env.net->names(), QStringList { u"nombremessagesbal"_s });
        QVERIFY(screen->isMessLoading());
        QVERIFY(env.net->reply(u"nombremessagesbal"_s, R"({"nbremessages":3})"));
        QCOMPARE(screen->mess(), u"3"_s);
        QVERIFY(!screen->isMessLoading());
        env.clock->advance(1999);
        QCOMPARE(env.net->names().size(), 1);
        // 1999 + 4001 makes 6000 ms, so beats fall at 2000, 4000 and 6000. None of them is
        // answered, so a beat does not wait for the reply to the one before.
        env.clock->advance(4001);
        QCOMPARE(env.net->names(),
            (QStringList {
                u"nombremessagesbal"_s, u"deconnexion"_s, u"deconnexion"_s, u"deconnexion"_s }));
    }

    void failedCountShowsNoCount()
    {
        TestEnv env;
        std::unique_ptr<menu> screen(env.open<menu>(u"menu"_s));
        QVERIFY(env.net->fail(u"nombremessagesbal"_s));
        QCOMPARE(screen->mess(), QString());
        QVERIFY(!screen->isMessLoading());
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1); // the heartbeat goes on
    }

    void eachButtonStopsTheHeartbeatFirst_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("kind");
        QTest::newRow("1") << "retourlogin"_ba << u"login"_s;
        QTest::newRow("2") << "retourchatroom"_ba << u"chatroom2"_s;
        QTest::newRow("3") << "coupdecoeurs"_ba << u"coupdecoeur"_s;
        QTest::newRow("4") << "bal"_ba << u"boiteauxlettres"_s;
        QTest::newRow("5") << "profil"_ba << u"monprofil"_s;
        QTest::newRow("6") << "inscrits"_ba << u"lesinscrits"_s;
        QTest::newRow("7") << "moncomptes"_ba << u"compte"_s;
        QTest::newRow("8") << "cherche"_ba << u"recherche"_s;
    }
    void eachButtonStopsTheHeartbeatFirst()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, kind);
        TestEnv env;
        std::unique_ptr<menu> screen(env.open<menu>(u"menu"_s));
        // The heartbeat is stopped in the press itself, before the next screen opens.
        QObject::connect(&ScreenStack::instance(), &ScreenStack::navigated, screen.get(),
            [&] { QVERIFY(env.clock->activeTimers() == 0); });
        // One beat falls at 2000 and the next is due at 4000, so the press at 3000 lands between
        // two. The 10000 ms that follow would add five more beats if the timer survived the press.
        env.clock->advance(3000);
        QVERIFY(QMetaObject::invokeMethod(screen.get(), method.constData()));
        QCOMPARE(ScreenStack::instance().currentKind(), kind);
        QCOMPARE(ScreenStack::instance().currentData(), Record());
        env.clock->advance(10000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
    }

    void accountScreenHeartbeatUntilItsBackButton()
    {
        TestEnv env;
        // Gives compte an entry to return to, so that the depth can fall back to 1. This entry
        // sends no nombremessagesbal, as the exact list below shows.
        ScreenStack::instance().open(u"menu"_s);
        std::unique_ptr<compte> screen(env.open<compte>(u"compte"_s));
        env.clock->advance(6000);
        // The blocked members are read once at opening.
        QCOMPARE(env.net->names(),
            (QStringList { u"bloques"_s, u"deconnexion"_s, u"deconnexion"_s, u"deconnexion"_s }));
        screen->retouraumenu();
        QCOMPARE(ScreenStack::instance().currentKind(), u"menu"_s);
        QCOMPARE(ScreenStack::instance().depth(), 1);
        env.clock->advance(6000);
        // Still the three beats from before the return: 6000 ms more would have made six if compte
        // went on.
        QCOMPARE(env.net->count(u"deconnexion"_s), 3);
    }

    // Through the shell's real views: the menu that reappears is made afresh.
    void returnToTheMenuFetchesTheCountAgain()
    {
        TestEnv env;
        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.load(QUrl(u"qrc:/qt/qml/Velunor/app/Main.qml"_s));
        QVERIFY(!engine.rootObjects().isEmpty());
        ScreenStack::instance().open(u"menu"_s);
        QTRY_VERIFY(qobject_cast<menu *>(ScreenStack::instance().current()));
        QCOMPARE(env.net->count(u"nombremessagesbal"_s), 1);
        QVERIFY(QMetaObject::invokeMethod(ScreenStack::instance().current(), "moncomptes"));
        QTRY_VERIFY(qobject_cast<compte *>(ScreenStack::instance().current()));
        // The one beat expected here comes from compte. A timer left over from the first menu
        // would make it two.
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1);
        QVERIFY(QMetaObject::invokeMethod(ScreenStack::instance().current(), "retouraumenu"));
        QTRY_VERIFY(qobject_cast<menu *>(ScreenStack::instance().current()));
        // The second fetch proves that the return built a new menu object; the first one would
        // have kept its old count.
        QCOMPARE(env.net->count(u"nombremessagesbal"_s), 2);
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 2); // the new menu's heartbeat only
    }
};

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
