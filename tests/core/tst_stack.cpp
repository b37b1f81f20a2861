#include "app/ops/shell.h"
#include "app/screen.h"
#include "testenv.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

// A statically linked QML module has to be imported by name, or the engine would not find the
// types that Main.qml needs.
Q_IMPORT_QML_PLUGIN(VelunorPlugin)

namespace {

/// A screen that polls, like most screens do.
class PollingScreen : public Screen {
public:
    int answers = 0;
    int removals = 0;
    // Turns null by itself when the timer is destroyed, which lets a test see the release without
    // owning the timer.
    QPointer<Timer> poll;

protected:
    void created() override
    {
        // The pseudo travels from the screen's data into the request, so a test can tell whether a
        // rebuilt screen got its data back. The decoder ignores the body and gives 1.
        const ops::Call<int> first { ops::reading(u"first"_s,
                                         { { u"pseudo"_s, m_data.value(u"pseudo"_s).toString() } }),
            [](const QByteArray &) { return 1; } };
        Screen::poll(first, [this](int) { ++answers; });
        poll = makeTimer(2000, [this] { send(ops::deconnexion()); });
        poll->start();
    }
    void removed() override { ++removals; }
};

} // namespace

class TestStack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void coveredScreenEndsAndComesBackAfresh()
    {
        TestEnv env;
        std::unique_ptr<PollingScreen> lower(
            env.open<PollingScreen>(u"login"_s, { { u"pseudo"_s, u"zoe"_s } }));
        // Two periods of the 2000 ms timer, hence two requests.
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 2);

        std::unique_ptr<PollingScreen> upper(env.open<PollingScreen>(u"menu"_s));
        QCOMPARE(lower->removals, 1);
        QVERIFY(!lower->isLive());
        QVERIFY(!lower->poll->isActive());
        const FakeTransport::Sent &pending = env.net->sent().first();
        QVERIFY(pending.aborted()); // its pending request was dropped
        Q_EMIT pending.reply->finished("{}"); // a late answer must not reach it
        QCOMPARE(lower->answers, 0);
        // Objects released with deleteLater go only when their deferred delete event is delivered,
        // so it is delivered here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(lower->poll.isNull()); // its timer was released with it
        QCOMPARE(ScreenStack::instance().depth(), 2);

        ScreenStack::instance().back();
        QCOMPARE(upper->removals, 1);
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        // No view is running to build the uncovered screen, so the test does it from the data the
        // stack kept.
        std::unique_ptr<PollingScreen> again(new PollingScreen);
        again->start(ScreenStack::instance().currentData());
        const auto *first = env.net->last(u"first"_s);
        QCOMPARE(env.net->param(*first, u"pseudo"_s), u"zoe"_s); // made afresh with its data
        // Emptying the record leaves just what the next 2000 ms bring: a single request, where a
        // covered or removed screen still polling would add its own.
        env.net->clear();
        env.clock->advance(2000);
        QCOMPARE(env.net->names(), QStringList { u"deconnexion"_s }); // only the live screen polls
    }

    void backOnTheLastScreenDoesNothing()
    {
        TestEnv env;
        std::unique_ptr<PollingScreen> only(env.open<PollingScreen>(u"inscription"_s));
        ScreenStack::instance().back();
        QVERIFY(only->isLive());
        QCOMPARE(ScreenStack::instance().depth(), 1);
    }

    void shellViewDestroysTheCoveredScreen()
    {
        TestEnv env;
        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        engine.load(QUrl(u"qrc:/qt/qml/Velunor/app/Main.qml"_s));
        QVERIFY(!engine.rootObjects().isEmpty());
        ScreenStack::instance().open(u"inscription"_s);
        QTRY_VERIFY(ScreenStack::instance().current() != nullptr);
        QPointer<Screen> first = ScreenStack::instance().current();
        ScreenStack::instance().open(u"inscription"_s);
        QVERIFY(!first->isLive()); // ended at once, before any transition
        QTRY_VERIFY(
            ScreenStack::instance().current() && ScreenStack::instance().current() != first);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 5000); // then destroyed with its view
        // A key press reaches the shell's handler through the focused window, so the window must
        // be active before Escape is sent.
        auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Escape); // the desktop's back key
        QTRY_VERIFY(
            ScreenStack::instance().current() && ScreenStack::instance().current()->isLive());
        QCOMPARE(ScreenStack::instance().depth(), 1);
    }

    void viewUrlFollowsTheKind()
    {
        // The kind gets a capital first letter and the suffix View, and the rest of its letters
        // stay as they are.
        QCOMPARE(ScreenStack::viewUrl(u"messagedirectlive"_s),
            QUrl(u"qrc:/qt/qml/Velunor/views/MessagedirectliveView.qml"_s));
    }
};

QTEST_MAIN(TestStack)
#include "tst_stack.moc"
