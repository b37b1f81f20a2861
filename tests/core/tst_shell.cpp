#include "app/heaptrim.h"
#include "app/velunor.h"
#include "app/versionnumber.h"
#include "testenv.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

class TestShell : public QObject {
    Q_OBJECT

    static QString descriptorFile(QTemporaryFile &file, const QByteArray &version)
    {
        file.open();
        file.write("<?xml version=\"1.0\"?><application xmlns=\"urn:velunor:app\"><id>v</id>"
                   "<versionNumber>"
            + version + "</versionNumber></application>");
        // Closing writes the buffered text out, so the shell can read the file by its name. The
        // file goes when the caller's QTemporaryFile does, so that object must outlive the
        // reading.
        file.close();
        return file.fileName();
    }
    static QByteArray versionResult(const QByteArray &version, const QByteArray &url)
    {
        return "<?xml version=\"1.0\"?><maj><infos><version>" + version
            + "</version></infos><urlApplication>" + url + "</urlApplication></maj>";
    }

private Q_SLOTS:
    void numberRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // NaN stands for text that does not begin with a number; numberRule accepts any NaN there.
        const double nan = std::nan("");
        // Reading stops at the second point, so the third part of a version has no weight.
        QTest::newRow("1.2.3") << u"1.2.3"_s << 1.2;
        QTest::newRow("2.0") << u"2.0"_s << 2.0;
        // The text is read as a decimal number, not as parts: 1.10 is 1.1, which is below 1.9.
        QTest::newRow("1.10") << u"1.10"_s << 1.1;
        QTest::newRow("spaces and sign") << u"  -3.5beta"_s << -3.5;
        QTest::newRow("exponent") << u"1e2x"_s << 100.0;
        QTest::newRow("point first") << u".5"_s << 0.5;
        QTest::newRow("word") << u"v1.2"_s << nan;
        QTest::newRow("empty") << QString() << nan;
    }
    void numberRule()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const double got = versionnumber::parse(text);
        if (std::isnan(value))
            QVERIFY(std::isnan(got));
        else
            QCOMPARE(got, value);
    }

    void descriptorVersionIsReadFromItsOwnNamespace()
    {
        QCOMPARE(versionnumber::fromDescriptor(
                     "<a xmlns=\"urn:x\"><versionNumber>1.4</versionNumber></a>"),
            u"1.4"_s);
        // The local name matches, but the prefix puts the element in urn:o while the root is in
        // urn:x. The result must be a null string, not merely an empty one.
        QVERIFY(versionnumber::fromDescriptor(
            "<a xmlns=\"urn:x\"><o:versionNumber xmlns:o=\"urn:o\">9</o:versionNumber></a>")
                    .isNull());
    }

    void updateQuestion_data()
    {
        QTest::addColumn<QByteArray>("own");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("shown"); // the version written in the question, or none
        QTest::newRow("1.2.0 vs 1.3")
            << "1.2.0"_ba << versionResult("1.3", "http://x/maj") << u"1.3"_s;
        // Both read as 1.2, so a change in the third part alone raises no question.
        QTest::newRow("1.2.0 vs 1.2.9")
            << "1.2.0"_ba << versionResult("1.2.9", "http://x/maj") << QString();
        // As numbers, 1.10 is 1.1 and so older than 1.9.
        QTest::newRow("1.9 vs 1.10")
            << "1.9"_ba << versionResult("1.10", "http://x/maj") << QString();
        // The question shows the parsed number, not the server's text, so the trailing zero is
        // lost.
        QTest::newRow("2.0 written 2")
            << "1.2.0"_ba << versionResult("2.0", "http://x/maj") << u"2"_s;
        QTest::newRow("1.25") << "1.2.0"_ba << versionResult("1.25", "http://x/maj") << u"1.25"_s;
        QTest::newRow("equal") << "1.3"_ba << versionResult("1.3", "http://x/maj") << QString();
        QTest::newRow("empty address") << "1.2.0"_ba << versionResult("1.3", "") << QString();
        QTest::newRow("no address") << "1.2.0"_ba
                                    << "<maj><version>1.3</version></maj>"_ba << QString();
        QTest::newRow("not a number")
            << "1.2.0"_ba << versionResult("beta", "http://x/maj") << QString();
        // Without a number of its own the shell has nothing to compare, so even version 9 raises
        // no question.
        QTest::newRow("own not a number")
            << "dev"_ba << versionResult("9", "http://x/maj") << QString();
        QTest::newRow("pretty-printed") << "1.2.0"_ba
                                        << "<maj>\n  <infos>\n    <version> 1.3\n</version>\n"
                                           "  </infos>\n  <urlApplication>\n    http://x/maj\n"
                                           "  </urlApplication>\n</maj>\n"_ba
                                        << u"1.3"_s;
        QTest::newRow("malformed") << "1.2.0"_ba
                                   << "<maj><version>9"_ba << QString();
    }
    void updateQuestion()
    {
        QFETCH(QByteArray, own);
        QFETCH(QByteArray, result);
        QFETCH(QString, shown);
        TestEnv env;
        QTemporaryFile descriptor;
        velunor shell;
        shell.setDescriptorPath(descriptorFile(descriptor, own));
        QList<QUrl> opened;
        shell.setUrlOpener([&](const QUrl &u) { opened << u; });
        // With no window there is no frame to wait for, so the request is already sent when the
        // call returns.
        shell.initialisation(nullptr);
        QCOMPARE(env.net->names(), QStringList { u"checkVersion"_s });
        QVERIFY(env.net->reply(u"checkVersion"_s, result));

        const auto alerts = AlertHost::instance().alerts();
        QCOMPARE(alerts.size(), shown.isNull() ? 0 : 1);
        // A null string marks a row that expects no alert; such rows end here, since there is no
        // question to take from the list.
        if (shown.isNull())
            return;
        Alert *question = alerts.first();
        QCOMPARE(question->titre(), u"Mise à jour"_s);
        QCOMPARE(question->message(),
            u"Une version plus récente de l'application est disponible (v"_s + shown
                + u").\nVoulez-vous l'installer ?"_s);
        QVERIFY(!question->okBool());
        QCOMPARE(question->width(), 450);
        question->pressYes();
        QCOMPARE(opened, QList<QUrl> { QUrl(u"http://x/maj"_s) });
        QVERIFY(question->isOpen()); // yes does not close it
    }

    void versionAskedAfterTheFirstFrame()
    {
        TestEnv env;
        velunor shell;
        QQuickWindow window;
        shell.initialisation(&window);
        QCoreApplication::processEvents();
        QCOMPARE(env.net->names(), QStringList());
        // The spy is set before the window is shown, so the first frame cannot be missed.
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.show();
        QVERIFY(swapped.wait());
        QTRY_COMPARE(env.net->names(), QStringList { u"checkVersion"_s });
        // A second frame is forced, because a shell that stayed connected to the frame signal
        // would ask again here.
        window.update();
        QVERIFY(swapped.wait());
        QCoreApplication::processEvents();
        QCOMPARE(env.net->names(), QStringList { u"checkVersion"_s }); // once, not each frame
        window.hide();
    }
    void heapReleasedOnceTheScreensRest()
    {
        TestEnv env;
        velunor shell;
        int releases = 0;
        shell.setHeapRelease([&releases] { ++releases; });
        shell.start();
        shell.initialisation(nullptr); // no window: its first frame counts as drawn
        env.clock->advance(HeapTrim::RestMs - 1);
        ScreenStack::instance().open(u"login"_s); // the rest starts again
        // Nearly two full rests have now passed since the start, yet nothing is released, because
        // opening a screen in between restarted the count. One more millisecond completes the
        // second rest.
        env.clock->advance(HeapTrim::RestMs - 1);
        QCOMPARE(releases, 0);
        env.clock->advance(1);
        QCOMPARE(releases, 1);
        env.clock->advance(10 * HeapTrim::RestMs);
        QCOMPARE(releases, 1); // nothing new was built
        // Going back brings up another screen, which counts as new activity and earns one more
        // release after a full rest.
        ScreenStack::instance().back();
        env.clock->advance(HeapTrim::RestMs);
        QCOMPARE(releases, 2);
    }
    void exitSequenceRunsEachTime()
    {
        TestEnv env;
        velunor shell;
        shell.start();
        QSignalSpy quit(&shell, &velunor::quitRequested);
        env.clock->advance(1000);
        shell.onExitApplication();
        QCOMPARE(env.net->count(u"coupure"_s), 1);
        QCOMPARE(ScreenStack::instance().currentKind(), u"inscription"_s);
        QCOMPARE(ScreenStack::instance().depth(), 2);
        env.clock->advance(1000);
        shell.onExitApplication();
        QCOMPARE(env.net->count(u"coupure"_s), 2);
        QCOMPARE(ScreenStack::instance().depth(), 3);
        QVERIFY(env.net->fail(u"coupure"_s)); // its failure changes nothing
        // The first exit was 1000 ms before the second, so this reaches 2999 ms after the first.
        // The second exit must not push the quit back.
        env.clock->advance(1999);
        QCOMPARE(quit.count(), 0);
        env.clock->advance(1); // 3000 ms after the first event
        QCOMPARE(quit.count(), 1);
        // This passes 3000 ms after the second exit as well, which must not ask to quit a second
        // time.
        env.clock->advance(5000);
        QCOMPARE(quit.count(), 1);
    }

    void windowLifecycle()
    {
        TestEnv env;
        velunor shell;
        shell.start();
        QWindow window;
        shell.initialisation(&window);
        window.show();
        QWindow other;
        other.show();
        other.requestActivate(); // focus going to another window is no deactivation
        QCoreApplication::processEvents();
        QCOMPARE(env.net->count(u"coupure"_s), 0);
        QVERIFY(!window.close()); // closing is refused: the exit sequence ends the application
        QCOMPARE(env.net->count(u"coupure"_s), 1);
        // Hiding the window is an exit event of its own, so it sends a second coupure although the
        // refused close has just sent one.
        window.hide();
        QCOMPARE(env.net->count(u"coupure"_s), 2);
        // The clock has stood still since the refused close, so 3000 ms bring the quit due. From
        // then on a close is accepted and starts no further exit sequence.
        env.clock->advance(3000);
        QVERIFY(window.close()); // the quit that follows may close the window
        QCOMPARE(env.net->count(u"coupure"_s), 2);
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
