/*
 * Checks the screen shown when three duo requests are already pending and one must be given up to
 * place a new one. Opening it sends troisdemandes, and the XML answer fills three slots, one per
 * button. Pressing a button sends the abandon for its slot and then the new request, raises one
 * pop-up and opens the lobby; a button whose slot is empty does nothing. The record given at
 * opening names the person newly asked, here Lea, while the answer names those asked before: Paul,
 * Max and Zoe.
 */
#include "testenv.h"
#include "views/plusdetroisdemandesduo.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const Record lea { { u"pseudo"_s, u"Lea"_s }, { u"genre"_s, u"2"_s } };

QByteArray threePending()
{
    // Elements are numbered from 1 and the array from 0, hence names[n - 1]. The index is n * 10,
    // so for n = 2 the slot holds Max and 20; as it differs from the slot number, sending the slot
    // instead would be noticed.
    QByteArray xml = "<troisdemandes>";
    const char *names[] = { "Paul", "Max", "Zoe" };
    for (int n = 1; n <= 3; ++n)
        xml += "<reponse" + QByteArray::number(n) + "><photo>http://x/" + names[n - 1]
            + ".jpg</photo><destinataire>" + names[n - 1] + "</destinataire><indicedestinataire>"
            + QByteArray::number(n * 10) + "</indicedestinataire></reponse" + QByteArray::number(n)
            + ">";
    return xml + "</troisdemandes>";
}

void press(plusdetroisdemandesduo &screen, int n)
{
    // Values other than 1 and 2 press the third button; the data rows pass 1 to 3.
    n == 1 ? screen.abandonnezduo1() : n == 2 ? screen.abandonnezduo2() : screen.abandonnezduo3();
}

} // namespace

// Opening the screen puts troisdemandes in the log, so tests that list later requests clear the
// log first.
class TestDuoLimit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsThePendingRequests()
    {
        TestEnv env;
        std::unique_ptr<plusdetroisdemandesduo> screen(
            env.open<plusdetroisdemandesduo>(u"plusdetroisdemandesduo"_s, lea));
        // Opening alone sends this request. The clock has not moved yet, so no heartbeat is in the
        // list.
        QCOMPARE(env.net->names(), QStringList { u"troisdemandes"_s });
        QVERIFY(!screen->isLoaded());
        QVERIFY(env.net->reply(u"troisdemandes"_s, threePending()));
        QVERIFY(screen->isLoaded());
        QCOMPARE(QStringList({ screen->photo1(), screen->photo2(), screen->photo3() }),
            QStringList({ u"http://x/Paul.jpg"_s, u"http://x/Max.jpg"_s, u"http://x/Zoe.jpg"_s }));
        QCOMPARE(screen->destinataires(), QStringList({ u"Paul"_s, u"Max"_s, u"Zoe"_s }));
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 2);
    }

    void abandon_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("destinataire");
        QTest::addColumn<QString>("indice");
        QTest::addColumn<QString>("message");
        // Lea, the person newly asked, is named first and the abandoned one second. The wording is
        // the same for the three buttons except for the double space of the second.
        QTest::newRow("1") << 1 << u"Paul"_s << u"10"_s
                           << u"Votre demande de duo à Lea a bien été Envoyé et votre demande de "
                              "duo à Paul a été abandonnée"_s;
        QTest::newRow("2, two spaces") << 2 << u"Max"_s << u"20"_s
                                       << u"Votre demande de duo à Lea  a bien été Envoyé et "
                                          "votre demande de duo à Max a été abandonnée"_s;
        QTest::newRow("3") << 3 << u"Zoe"_s << u"30"_s
                           << u"Votre demande de duo à Lea a bien été Envoyé et votre demande de "
                              "duo à Zoe a été abandonnée"_s;
    }
    void abandon()
    {
        QFETCH(int, button);
        QFETCH(QString, destinataire);
        QFETCH(QString, indice);
        QFETCH(QString, message);
        TestEnv env;
        ScreenStack::instance().open(u"contact"_s, lea);
        std::unique_ptr<plusdetroisdemandesduo> screen(
            env.open<plusdetroisdemandesduo>(u"plusdetroisdemandesduo"_s, lea));
        QVERIFY(env.net->reply(u"troisdemandes"_s, threePending()));
        env.net->clear();
        press(*screen, button);

        // Both requests are out before either is answered, and the abandon comes first.
        QCOMPARE(env.net->names(), QStringList({ u"abandonduo"_s, u"demandeduolive"_s }));
        const auto &abandon = env.net->sent()[0];
        QCOMPARE(env.net->param(abandon, u"destinataire"_s), destinataire);
        QCOMPARE(env.net->param(abandon, u"indicedestinataire"_s), indice);
        const auto &request = env.net->sent()[1];
        // The log lists the request by the last part of its path, while the path itself carries
        // the prefix of this screen. The additional abandon parameter names the person given up.
        QCOMPARE(request.request.operation.path, u"plusdetroisdemandesduo/demandeduolive"_s);
        QCOMPARE(env.net->param(request, u"pseudo"_s), u"Lea"_s);
        QCOMPARE(env.net->param(request, u"abandon"_s), destinataire);
        QVERIFY(!abandon.aborted() && !request.aborted()); // both outlive the screen

        const auto alerts = AlertHost::instance().alerts();
        // Two requests but a single pop-up, shown without waiting for the server to confirm
        // either.
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0]->message(), message);
        QCOMPARE(alerts[0]->width(), 200);
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        QVERIFY(ScreenStack::instance().currentData().isEmpty());
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 0);
    }

    void cancelSendsNothing()
    {
        TestEnv env;
        std::unique_ptr<plusdetroisdemandesduo> screen(
            env.open<plusdetroisdemandesduo>(u"plusdetroisdemandesduo"_s, lea));
        env.net->clear();
        // troisdemandes is still unanswered at this point: cancelling needs only the record given
        // at opening, not the list.
        screen->annulationdemande();
        QVERIFY(env.net->names().isEmpty());
        const auto alerts = AlertHost::instance().alerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0]->message(), u"Votre demande de duo a Lea à été annulé"_s);
        QCOMPARE(ScreenStack::instance().currentKind(), u"login"_s);
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 0);
    }

    // No request can be named yet (or the answer lacks it): the tap does nothing, says nothing.
    void abandonWithoutItsRequest_data()
    {
        QTest::addColumn<QByteArray>("answer"); // null: not answered yet; "fail": it failed
        QTest::addColumn<int>("button");
        QTest::newRow("before the answer, 1") << QByteArray() << 1;
        QTest::newRow("before the answer, 2") << QByteArray() << 2;
        QTest::newRow("before the answer, 3") << QByteArray() << 3;
        // Slot 1 is filled but button 3 is pressed, so a loaded list is not enough: the slot of
        // that button must exist.
        QTest::newRow("answer without reponse3")
            << "<troisdemandes><reponse1><destinataire>Paul</destinataire>"
               "</reponse1></troisdemandes>"_ba
            << 3;
        // The cut-off XML does open reponse1, yet button 1 must find no request in it.
        QTest::newRow("malformed answer") << "<troisdemandes><reponse1>"_ba << 1;
        QTest::newRow("failed answer") << "fail"_ba << 2;
    }
    void abandonWithoutItsRequest()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, button);
        TestEnv env;
        std::unique_ptr<plusdetroisdemandesduo> screen(
            env.open<plusdetroisdemandesduo>(u"plusdetroisdemandesduo"_s, lea));
        // "fail" is a marker of this table, not an answer to deliver, so it is tested before the
        // null check that leaves the request open.
        if (answer == "fail")
            QVERIFY(env.net->fail(u"troisdemandes"_s));
        else if (!answer.isNull())
            QVERIFY(env.net->reply(u"troisdemandes"_s, answer));
        // isLoaded() means that the wait is over, not that the list is usable: it is true after a
        // malformed or failed answer as well.
        QCOMPARE(screen->isLoaded(), !answer.isNull());
        env.net->clear();
        press(*screen, button);
        QVERIFY(env.net->names().isEmpty());
        QVERIFY(AlertHost::instance().alerts().isEmpty());
        QVERIFY(screen->isLive());
        QCOMPARE(ScreenStack::instance().currentKind(), u"plusdetroisdemandesduo"_s);
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1); // the heartbeat goes on
    }

    void backKeyStopsTheHeartbeatAndSendsNothing()
    {
        TestEnv env;
        ScreenStack::instance().open(u"contact"_s, lea);
        std::unique_ptr<plusdetroisdemandesduo> screen(
            env.open<plusdetroisdemandesduo>(u"plusdetroisdemandesduo"_s, lea));
        env.net->clear();
        // Goes through the stack and not through a method of the screen, so the screen has to end
        // its heartbeat when it is removed from outside.
        ScreenStack::instance().back();
        QCOMPARE(ScreenStack::instance().currentKind(), u"contact"_s);
        env.clock->advance(4000);
        // An empty log covers the heartbeat, the abandon and the new request at once.
        QVERIFY(env.net->names().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDuoLimit)
#include "tst_duolimit.moc"
