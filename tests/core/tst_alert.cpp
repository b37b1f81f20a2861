/*
 * Checks the pop-up alerts and the device description that decides how they open. The rounding and
 * infoObject cases are pure calculations, compared with figures worked out beforehand. The Alert
 * cases open pop-ups through Alert::show, read the stack back from AlertHost, and press buttons
 * while signal spies record what is dispatched. Placement joins the two halves: the device given
 * to an alert decides whether onOpen returns a start position for a slide.
 */
#include "popup/infoobject.h"
#include "popup/utilitaires.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestAlert : public QObject {
    Q_OBJECT

    static QStringList events(const QSignalSpy &spy)
    {
        // Flattens each recorded signal to its first argument plus a sign for its boolean second
        // one, so ("close", false) reads "close-". One list comparison then checks names, flags
        // and order together.
        QStringList out;
        for (const auto &args : spy)
            out << args[0].toString() + (args[1].toBool() ? u"+"_s : u"-"_s);
        return out;
    }

private Q_SLOTS:
    void floatVirgule()
    {
        // 0.125 and -1.25 are exact in binary, so they are true ties, and both go towards positive
        // infinity: 12.5 becomes 13, but -12.5 becomes -12.
        QCOMPARE(Utilitaires::floatVirgule(0.125, 2), 0.13);
        QCOMPARE(Utilitaires::floatVirgule(7.4181, 2), 7.42);
        QCOMPARE(Utilitaires::floatVirgule(2.5, 1), 2.5);
        QCOMPARE(Utilitaires::floatVirgule(-1.25, 1), -1.2);
        try {
            Utilitaires::floatVirgule(1.5, 0);
            // Reached only when the call above returned normally.
            QFAIL("no error below 1 decimal");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(
                QString::fromUtf8(e.what()), u"La décimale doit être supérieure ou égale à 1"_s);
        }
    }

    void deviceDescription_data()
    {
        QTest::addColumn<QSize>("resolution");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<double>("inches");
        QTest::addColumn<double>("cm");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("os");
        // The diagonal is about 1186.83 pixels, or 7.4177 inches at 160 dpi. Centimetres come from
        // that unrounded figure: 7.4177 × 2.54 gives 18.84, where the rounded 7.42 would give
        // 18.85.
        QTest::newRow("1024x600@160") << QSize(1024, 600) << 160.0 << u"Samsung ANDROID 12"_s
                                      << 7.42 << 18.84 << u"tablette"_s << u"Android"_s;
        QTest::newRow("800x480@240") << QSize(800, 480) << 240.0 << u"Apple iPhone"_s << 3.89
                                     << 9.87 << u"smartphone"_s << u"iOs"_s;
        // The boundary case: 960 / 160 is exactly 6 inches and still a smartphone, so a tablet
        // starts strictly above 6.
        QTest::newRow("exactly 6 in") << QSize(960, 0) << 160.0 << u"RIM Winchester"_s << 6.0
                                      << 15.24 << u"smartphone"_s << u"Blackberry"_s;
        // The type follows the size alone, hence a desktop screen of 22.95 inches counts as
        // "tablette".
        QTest::newRow("desktop") << QSize(1920, 1080) << 96.0 << u"debian Debian GNU/Linux 12"_s
                                 << 22.95 << 58.29 << u"tablette"_s << u"Desktop"_s;
        QTest::newRow("ipad") << QSize(2048, 1536) << 264.0 << u"Apple iPad"_s << 9.70 << 24.63
                              << u"tablette"_s << u"iOs"_s;
    }
    void deviceDescription()
    {
        QFETCH(QSize, resolution);
        QFETCH(double, dpi);
        QFETCH(QString, manufacturer);
        infoObject info;
        info.compute(resolution, dpi, {}, manufacturer);
        QTEST(info.screenSize(), "inches");
        QTEST(info.screenSize_cm(), "cm");
        QTEST(info.type(), "type");
        QTEST(info.os(), "os");
    }

    void surfaceReplacesResolution()
    {
        infoObject info;
        // From 800x480 the result would be 5.83 inches, a smartphone; 7.42 and "tablette" can only
        // come from the 1024x600 surface.
        info.compute({ 800, 480 }, 160, { 1024, 600 }, u"Android"_s);
        QCOMPARE(info.screenSize(), 7.42);
        QCOMPARE(info.type(), u"tablette"_s);
    }

    void showDefaults()
    {
        TestEnv env;
        QObject owner;
        Alert *a = Alert::show(&owner);
        QCOMPARE(a->message(), QString());
        QCOMPARE(a->titre(), u"Attention"_s);
        QVERIFY(a->okBool());
        QCOMPARE(a->width(), 450);
        QCOMPARE(a->owner(), &owner);
        Alert *b = Alert::show(&owner, u"deux"_s);
        QCOMPARE(AlertHost::instance().alerts(), (QList<Alert *> { a, b })); // the later above
    }

    void buttons()
    {
        TestEnv env;
        Alert *question = Alert::show(nullptr, u"?"_s, u"Mise à jour"_s, false);
        QSignalSpy yes(question, &Alert::dispatched);
        question->pressYes();
        // Yes sends its own event first, then a close event whose flag is false, and leaves the
        // pop-up open.
        QCOMPARE(events(yes), QStringList({ u"oui+"_s, u"close-"_s }));
        QVERIFY(question->isOpen());
        QCOMPARE(AlertHost::instance().alerts().size(), 1);

        QSignalSpy closedBeforeEvent(question, &Alert::closed);
        // Runs during the close signal, so a count of 1 there proves that closed was emitted
        // earlier.
        connect(question, &Alert::close, this, [&] { QCOMPARE(closedBeforeEvent.count(), 1); });
        question->pressNo();
        // The spy keeps accumulating, so the first two entries are still those of pressYes.
        QCOMPARE(events(yes), QStringList({ u"oui+"_s, u"close-"_s, u"close+"_s }));
        QVERIFY(!question->isOpen());
        QVERIFY(AlertHost::instance().alerts().isEmpty());

        Alert *message = Alert::show(nullptr, u"Pseudo invalide"_s);
        QSignalSpy ok(message, &Alert::dispatched);
        message->pressOk();
        QCOMPARE(events(ok), QStringList({ u"close+"_s }));
        QVERIFY(!message->isOpen());
    }

    void placementByDevice()
    {
        TestEnv env;
        Alert *a = Alert::show(nullptr);
        a->setDevice({ 1024, 600 }, 160, u"android"_s);
        QWindow window;
        window.resize(1000, 600);
        QVariantMap p = a->onOpen(&window, 450, 200);
        // Centred in the window: (1000 - 450) / 2 = 275 across and (600 - 200) / 2 = 200 down.
        QCOMPARE(p.value(u"x"_s).toDouble(), 275.0);
        QCOMPARE(p.value(u"y"_s).toDouble(), 200.0);
        QCOMPARE(p.value(u"startY"_s).toDouble(), 620.0); // a tablet slides in from below
        // At 240 dpi this screen measures 3.89 inches, a smartphone, which gets no start position.
        a->setDevice({ 800, 480 }, 240, u"android"_s);
        p = a->onOpen(&window, 450, 200);
        QVERIFY(!p.contains(u"startY"_s));

        // No window to measure: logged, and the pop-up keeps its place.
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(u"^Erreur sur le composant Alerte : "_s));
        // The expected message has to be registered before this call; the test also fails if it
        // never comes.
        p = a->onOpen(nullptr, 450, 200);
        QVERIFY(!p.contains(u"x"_s));
    }
};

// QWindow needs a GUI application, which the guiless main would not create.
QTEST_MAIN(TestAlert)
#include "tst_alert.moc"
