/*
 * Drives the search screen over a fake transport and a hand-driven clock. Opening it from the menu
 * already sends one search, so each test begins with that request unanswered. Tests reply with the
 * two members in the found constant or with a useless body, then check the rows, the alerts and
 * the screen reached through a contact. Rows come in as answers arrive, and a contact first asks
 * the server whether the last mail has been read.
 */
#include "alerts.h"
#include "testenv.h"
#include "views/recherche.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One masculine and one feminine member, so that both captions appear in a single answer.
const QByteArray found
    = R"([{"genre":"3","photoa":"http://h/a.jpg","pseudo":"Abel","indice":"7"},)"
      R"({"genre":"2","photoa":"http://h/b.jpg","pseudo":"Berthe","indice":"8"}])";

// Joins each row into one string: pseudonym, photo, caption, then the pseudonym and indice its
// contact button would pass on. A wrong value in any of them shows up in one comparison.
QStringList shown(const recherche &screen)
{
    QStringList out;
    for (const QVariant &r : screen.contenantvgroup()) {
        const QVariantMap m = r.toMap();
        const QVariantMap data = m.value(u"donnees"_s).toMap();
        out << m.value(u"pseudo"_s).toString() + u'|' + m.value(u"photo"_s).toString() + u'|'
                + m.value(u"libelle"_s).toString() + u'|' + data.value(u"pseudo"_s).toString()
                + u'|' + data.value(u"indice"_s).toString();
    }
    return out;
}

} // namespace

class TestRecherche : public MenuScreenTest<recherche> {
    Q_OBJECT

private Q_SLOTS:
    void init() { openFromMenu(u"recherche"_s); }
    void cleanup() { closeScreen(); }

    void openingSearchesTheEmptyText()
    {
        QCOMPARE(env->net->names(), QStringList { u"recuppseudo"_s });
        QCOMPARE(env->net->param(*env->net->last(u"recuppseudo"_s), u"pseudo"_s), QString());
        // The search runs in the background: the screen is not busy although the answer is still
        // missing.
        QVERIFY(!screen->isBusy());
        QVERIFY(env->net->reply(u"recuppseudo"_s, found));
        // The article and " contacter", one space; the pseudonym button carries nothing.
        QCOMPARE(shown(*screen),
            (QStringList { u"Abel|http://h/a.jpg|Le contacter|Abel|7"_s,
                u"Berthe|http://h/b.jpg|La contacter|Berthe|8"_s }));
        env->clock->advance(4000);
        // At one request every 2000 ms, 4000 ms give two.
        QCOMPARE(env->net->count(u"deconnexion"_s), 2);
    }

    void emptyInputClearsAndWarns()
    {
        QVERIFY(env->net->reply(u"recuppseudo"_s, found));
        // No text has been typed. Pressing the button then removes the two rows, warns and sends
        // nothing, so the request count stays at 1, the one from opening.
        screen->rechercher();
        QCOMPARE(screen->contenantvgroup(), QVariantList());
        QCOMPARE(alertMessages(), QStringList { u"Votre recherche est vide"_s });
        QCOMPARE(env->net->count(u"recuppseudo"_s), 1);
    }

    void answersAppendAndCross_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("rows");
        QTest::newRow("both answers shown") << found << 4;
        QTest::newRow("empty array") << "[]"_ba << 2;
        // A body that is not an array adds no rows and raises no alert, just like an empty array.
        QTest::newRow("not an array") << R"({"pseudo":"Abel"})"_ba << 2;
    }
    void answersAppendAndCross()
    {
        QFETCH(QByteArray, second);
        QFETCH(int, rows);
        screen->setProperty("tapepseudo", u"be"_s);
        screen->rechercher();
        screen->setProperty("tapepseudo", u"ber"_s);
        screen->rechercher(); // the first answer is not in yet
        QCOMPARE(screen->pseudo(), u"ber"_s);
        const auto &sent = env->net->sent();
        // Index 0 is the search sent on opening, so the two typed ones are at 1 and 2.
        QCOMPARE(env->net->param(sent.at(1), u"pseudo"_s), u"be"_s);
        QCOMPARE(env->net->param(sent.at(2), u"pseudo"_s), u"ber"_s);
        QVERIFY(env->net->reply(u"recuppseudo"_s, found));
        QVERIFY(env->net->reply(u"recuppseudo"_s, second));
        // Answers add rows and do not replace those already shown: 2 + 2 = 4 when both carry
        // members, 2 + 0 = 2 when the second is useless.
        QCOMPARE(screen->contenantvgroup().size(), rows);
        QVERIFY(alertMessages().isEmpty());
    }

    void contactChecksTheLastMail_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("opened");
        QTest::newRow("un") << R"({"message":"un"})"_ba << u"recherche"_s;
        QTest::newRow("zero") << R"({"message":"zero"})"_ba << u"contactbal"_s;
        // An answer without a message entry counts like "zero" and opens the form.
        QTest::newRow("none") << R"({"lu":1})"_ba << u"contactbal"_s;
    }
    void contactChecksTheLastMail()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, opened);
        QVERIFY(env->net->reply(u"recuppseudo"_s, found));
        const QVariantMap berthe = screen->contenantvgroup().at(1).toMap();
        screen->transmissiondonnees(berthe.value(u"donnees"_s).toMap());
        const auto *check = env->net->last(u"nbremessages"_s);
        QCOMPARE(check->request.operation.path, u"recherche/nbremessages"_s);
        // The member is identified by indice here, where the members list sends the pseudonym as
        // "destinataire".
        QCOMPARE(env->net->param(*check, u"indicepseudo"_s), u"8"_s);
        QVERIFY(env->net->reply(u"nbremessages"_s, answer));
        QCOMPARE(ScreenStack::instance().currentKind(), opened);
        if (opened == u"recherche"_s) {
            QCOMPARE(alertMessages(),
                QStringList { u"Votre correspondant n'a pas encore lu votre dernier "
                              "message.Attendez qu'il le lise"_s });
            env->clock->advance(2000);
            QCOMPARE(env->net->count(u"deconnexion"_s), 1);
        } else {
            // The form receives exactly the pseudonym and the indice, not the photo or the caption
            // of the row.
            QCOMPARE(ScreenStack::instance().currentData(),
                (QVariantMap { { u"pseudo"_s, u"Berthe"_s }, { u"indice"_s, u"8"_s } }));
            QCOMPARE(env->clock->activeTimers(), 0);
        }
    }

    void backGoesBack()
    {
        const int depth = ScreenStack::instance().depth();
        screen->retouraumenu();
        // Going back removes this screen from the stack, so the depth falls by one and the menu
        // beneath is current again.
        QCOMPARE(ScreenStack::instance().depth(), depth - 1);
        QCOMPARE(ScreenStack::instance().currentKind(), u"menu"_s);
        QCOMPARE(env->clock->activeTimers(), 0);
    }
};

QTEST_MAIN(TestRecherche)
#include "tst_recherche.moc"
