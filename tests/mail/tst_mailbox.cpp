// The mailbox list and reading a mail, over the fake transport.
#include "testenv.h"
#include "views/boiteauxlettres.h"
#include "views/liremessagebal.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two mails from Paul and one from Zoe, as the server lists them.
const QByteArray threeMails
    = "["
      R"({"image":"http://x/p.jpg","auteur":"Paul","lecture":"Reçu le 23/12/2026 à 19:40, non lu",)"
      R"("numero":"5","indice":"31","mailenvoyeur":"","genreenvoyeur":"1"},)"
      R"({"image":"http://x/p.jpg","auteur":"Paul","lecture":"Reçu le 22/12/2026 à 08:00, lu",)"
      R"("numero":"5","indice":"30","mailenvoyeur":"p@x","genreenvoyeur":"1"},)"
      R"({"image":"http://x/z.jpg","auteur":"Zoe","lecture":"","numero":8,"indice":12,)"
      R"("genreenvoyeur":2}])";

// Not in a macro: the moc's reader does not know raw strings with "//" inside.
const QByteArray mailBody
    = R"({"message":"Bonjour<BR>Lucie<br />à <b>bientôt</b><br/>","photoa":"http://x/a.jpg"})";

// Holds the same five keys as the list's boutonlire record. Its 31 and Paul are looked for in the
// requests sent, and the whole record in what the answer screen receives.
const Record paulsMail { { u"indice"_s, u"31"_s }, { u"numero"_s, u"5"_s },
    { u"pseudo"_s, u"Paul"_s }, { u"mailenvoyeur"_s, u"p@x"_s }, { u"genreauteur"_s, u"1"_s } };

QStringList alertMessages()
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << a->message();
    return out;
}

} // namespace

// The fake clock moves only on advance(), so a test decides when an answer comes and how many
// heartbeats fall. Each test makes its TestEnv before its screens: locals go in reverse order, so
// the screens are destroyed while the net and clock still exist. Stack depths are counted from an
// empty stack.
class TestMailbox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The list is asked for on opening, while the heartbeat first sends after a full 2000 ms: 6000
    // ms give three deconnexion requests and still one recupmessage.
    void heartbeatThenListOnce()
    {
        TestEnv env;
        std::unique_ptr<boiteauxlettres> screen(env.open<boiteauxlettres>(u"boiteauxlettres"_s));
        QCOMPARE(env.net->names(), QStringList { u"recupmessage"_s });
        QVERIFY(env.net->reply(u"recupmessage"_s, threeMails));
        env.clock->advance(6000);
        QCOMPARE(env.net->count(u"recupmessage"_s), 1); // never polled
        QCOMPARE(env.net->count(u"deconnexion"_s), 3);
    }

    // Whole maps are compared where possible, so an extra key in a button's record fails as well
    // as a missing one. The records rename the row's keys: numero becomes the profile's indice,
    // and genreenvoyeur becomes genreauteur.
    void blocksCarryTheirMailsRecords()
    {
        TestEnv env;
        std::unique_ptr<boiteauxlettres> screen(env.open<boiteauxlettres>(u"boiteauxlettres"_s));
        QVERIFY(env.net->reply(u"recupmessage"_s, threeMails));
        const QVariantList blocs = screen->blocs();
        QCOMPARE(blocs.size(), 3);
        QVERIFY(!screen->isVide());
        const QVariantMap first = blocs.at(0).toMap(), second = blocs.at(1).toMap();
        QCOMPARE(first.value(u"image"_s).toString(), u"http://x/p.jpg"_s);
        QCOMPARE(first.value(u"legende"_s).toString(),
            u"Message de Paul\n \nReçu le 23/12/2026 à 19:40, non lu"_s);
        // The profile is the sender's member number, never the mail's number.
        const Record profil { { u"pseudo"_s, u"Paul"_s }, { u"indice"_s, u"5"_s } };
        QCOMPARE(first.value(u"boutonprofil"_s).toMap(), profil);
        QCOMPARE(second.value(u"boutonprofil"_s).toMap(), profil);
        QCOMPARE(first.value(u"boutonsupprimer"_s).toMap(),
            (Record { { u"indice"_s, u"31"_s }, { u"pseudo"_s, u"Paul"_s } }));
        QCOMPARE(second.value(u"boutonsupprimer"_s).toMap(),
            (Record { { u"indice"_s, u"30"_s }, { u"pseudo"_s, u"Paul"_s } }));
        QCOMPARE(second.value(u"boutonlire"_s).toMap(),
            (Record { { u"indice"_s, u"30"_s }, { u"numero"_s, u"5"_s }, { u"pseudo"_s, u"Paul"_s },
                { u"mailenvoyeur"_s, u"p@x"_s }, { u"genreauteur"_s, u"1"_s } }));
        // Numbers come as texts; a key the row lacks is carried empty.
        const QVariantMap zoe = blocs.at(2).toMap().value(u"boutonlire"_s).toMap();
        QCOMPARE(zoe.value(u"numero"_s).toString(), u"8"_s);
        QCOMPARE(zoe.value(u"indice"_s).toString(), u"12"_s);
        QCOMPARE(zoe.value(u"genreauteur"_s).toString(), u"2"_s);
        QCOMPARE(zoe.value(u"mailenvoyeur"_s).toString(), QString());
        QCOMPARE(blocs.at(2).toMap().value(u"legende"_s).toString(), u"Message de Zoe\n \n"_s);
    }

    // A body that parses as JSON without giving a list of mails counts as an empty mailbox, even
    // 42 or null. One that does not parse, or a failed request, leaves vide false, so a server
    // error is not shown as an empty mailbox.
    void emptyMailboxLine_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("vide");
        QTest::newRow("empty array") << "[]"_ba << true;
        QTest::newRow("object") << R"({"auteur":"Paul"})"_ba << true;
        QTest::newRow("lone number") << "42"_ba << true;
        QTest::newRow("null") << "null"_ba << true;
        QTest::newRow("not json") << "<html>erreur</html>"_ba << false;
        QTest::newRow("truncated") << R"([{"auteur":)"_ba << false;
        // Empty but not null: an answer arrives without bytes, unlike the next row, where the
        // request itself fails and body goes unused.
        QTest::newRow("nothing") << ""_ba << false;
        QTest::newRow("failed") << QByteArray() << false;
    }
    void emptyMailboxLine()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, vide);
        TestEnv env;
        std::unique_ptr<boiteauxlettres> screen(env.open<boiteauxlettres>(u"boiteauxlettres"_s));
        QVERIFY(!screen->isVide()); // nothing shown before the answer
        QVERIFY(screen->isEnAttente());
        // The tag is the switch to fail(): renaming that row would turn it into a reply with an
        // empty body.
        if (QByteArray(QTest::currentDataTag()) == "failed")
            QVERIFY(env.net->fail(u"recupmessage"_s));
        else
            QVERIFY(env.net->reply(u"recupmessage"_s, body));
        QCOMPARE(screen->isVide(), vide);
        QVERIFY(screen->blocs().isEmpty());
        QVERIFY(!screen->isEnAttente());
    }

    void buttonsLeaveWithTheirRecords()
    {
        TestEnv env;
        ScreenStack::instance().open(u"menu"_s);
        // Adds one more mailbox to the stack and fills it. In the assignments below, the new
        // screen is made before the old one is destroyed.
        auto mailbox = [&] {
            auto *s = env.open<boiteauxlettres>(u"boiteauxlettres"_s);
            env.net->reply(u"recupmessage"_s, threeMails);
            return std::unique_ptr<boiteauxlettres>(s);
        };
        const auto button = [](boiteauxlettres *s, int row, const QString &name) {
            return s->blocs().at(row).toMap().value(name).toMap();
        };
        auto screen = mailbox();
        screen->sonprofil(button(screen.get(), 1, u"boutonprofil"_s));
        QCOMPARE(ScreenStack::instance().currentKind(), u"voirprofil"_s);
        QCOMPARE(ScreenStack::instance().currentData(),
            (Record { { u"pseudo"_s, u"Paul"_s }, { u"indice"_s, u"5"_s } }));

        screen = mailbox();
        screen->lire(button(screen.get(), 2, u"boutonlire"_s));
        QCOMPARE(ScreenStack::instance().currentKind(), u"liremessagebal"_s);
        QCOMPARE(ScreenStack::instance().currentData().value(u"indice"_s).toString(), u"12"_s);

        screen = mailbox();
        screen->retourmenu();
        QCOMPARE(ScreenStack::instance().currentKind(), u"menu"_s);
        // The menu is 1, and each of the three rounds adds a mailbox and the screen it leads to: 1
        // + 3 × 2 = 7. retourmenu thus pushes a second menu instead of going back to the first.
        QCOMPARE(ScreenStack::instance().depth(), 7); // every way out opens, none unwinds
        env.net->clear();
        env.clock->advance(4000);
        // The last screen is still alive here, so the silence comes from leaving it, not from its
        // destructor.
        QCOMPARE(env.net->count(u"deconnexion"_s), 0);
        QCOMPARE(env.clock->activeTimers(), 0);
    }

    // The old screen stays alive beside its successor, so stray requests or heartbeats from it
    // would be counted too.
    void deletionReopensTheMailboxOnceDeleted()
    {
        TestEnv env;
        std::unique_ptr<boiteauxlettres> screen(env.open<boiteauxlettres>(u"boiteauxlettres"_s));
        QVERIFY(env.net->reply(u"recupmessage"_s, threeMails));
        screen->supprimer(screen->blocs().at(1).toMap().value(u"boutonsupprimer"_s).toMap());
        QCOMPARE(screen->indicesupprmess(), u"30"_s);
        QCOMPARE(screen->pseudosupprmess(), u"Paul"_s);
        const auto *deletion = env.net->last(u"supprimermessage"_s);
        QVERIFY(deletion);
        QCOMPARE(env.net->param(*deletion, u"indice"_s), u"30"_s);
        QCOMPARE(env.net->param(*deletion, u"pseudo"_s), u"Paul"_s);
        // Leaving the screen must not cancel the deletion it has just sent.
        QVERIFY(!deletion->aborted());
        QCOMPARE(ScreenStack::instance().currentKind(), u"boiteauxlettres"_s);
        QCOMPARE(ScreenStack::instance().depth(), 2);

        // The new mailbox lists once the deletion is done, so the mail does not come back.
        std::unique_ptr<boiteauxlettres> next(new boiteauxlettres);
        // supprimer has already put the new mailbox on the stack, so the screen is made by hand;
        // env.open would add a third entry.
        next->start(ScreenStack::instance().currentData());
        // This one is the first mailbox's request: the second holds its own back while the
        // deletion is unanswered, since a list read now could still contain mail 30.
        QCOMPARE(env.net->count(u"recupmessage"_s), 1);
        QVERIFY(env.net->reply(u"supprimermessage"_s, R"({"ok":1})"));
        QCOMPARE(env.net->count(u"recupmessage"_s), 2);
        env.net->clear();
        env.clock->advance(2000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 1); // the new screen's only
    }

    // Only <br> and <br />, in any mix of case, become a line break. Everything else passes
    // through as it is, so the "kept" rows expect their input back.
    void breaksBecomeLines_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lower case") << u"a<br>b"_s << u"a\nb"_s;
        QTest::newRow("capitals and blank-slash") << u"a<BR>b<br />c"_s << u"a\nb\nc"_s;
        QTest::newRow("mixed case") << u"a<bR>b<Br />c<BR />d"_s << u"a\nb\nc\nd"_s;
        QTest::newRow("slash without blank kept") << u"a<br/>b"_s << u"a<br/>b"_s;
        QTest::newRow("other tags kept")
            << u"<b>gras</b> <a href=\"http://x\">lien</a><img src=x>"_s
            << u"<b>gras</b> <a href=\"http://x\">lien</a><img src=x>"_s;
        QTest::newRow("two blanks kept") << u"a<br  />b"_s << u"a<br  />b"_s;
        QTest::newRow("nothing") << QString() << QString();
    }
    void breaksBecomeLines()
    {
        QFETCH(QString, stored);
        QTEST(liremessagebal::shown(stored), "shown");
    }

    void readingShowsTheMailThenRunsTheHeartbeat()
    {
        TestEnv env;
        std::unique_ptr<liremessagebal> screen(
            env.open<liremessagebal>(u"liremessagebal"_s, paulsMail));
        QCOMPARE(env.net->names(), QStringList { u"infomessage"_s });
        const auto *asked = env.net->last(u"infomessage"_s);
        QCOMPARE(asked->request.operation.path, u"liremessagebal/infomessage"_s);
        QCOMPARE(env.net->param(*asked, u"indice"_s), u"31"_s);
        QCOMPARE(screen->message(), QString());
        QVERIFY(env.net->reply(u"infomessage"_s, mailBody));
        // <BR> and <br /> became line breaks, while the final <br/> and the bold tags stay.
        QCOMPARE(screen->message(), u"Bonjour\nLucie\nà <b>bientôt</b><br/>"_s);
        QCOMPARE(screen->img(), u"http://x/a.jpg"_s);
        env.clock->advance(4000);
        QCOMPARE(env.net->count(u"deconnexion"_s), 2);
        QCOMPARE(env.net->count(u"infomessage"_s), 1);
    }

    // An answer that cannot be parsed leaves text and picture empty. repondre still works because
    // it hands on the record given at opening, not anything from the answer.
    void readingAnswerNotJsonLeavesItEmpty()
    {
        TestEnv env;
        std::unique_ptr<liremessagebal> screen(
            env.open<liremessagebal>(u"liremessagebal"_s, paulsMail));
        QVERIFY(env.net->reply(u"infomessage"_s, "<html>404</html>"));
        QCOMPARE(screen->message(), QString());
        QCOMPARE(screen->img(), QString());
        screen->repondre(); // the buttons keep working
        QCOMPARE(ScreenStack::instance().currentKind(), u"repondrebal"_s);
    }

    // The stack starts at 2, the mailbox with the reading screen above it. retour drops to 1,
    // while supprimer and repondre each push a third entry.
    void readingButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("depth");
        QTest::newRow("back") << u"retour"_s << u"boiteauxlettres"_s << 1;
        QTest::newRow("delete") << u"supprimer"_s << u"boiteauxlettres"_s << 3;
        QTest::newRow("answer") << u"repondre"_s << u"repondrebal"_s << 3;
    }
    // infomessage is left unanswered, so each button is pressed while the mail is still loading.
    void readingButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, kind);
        QFETCH(int, depth);
        TestEnv env;
        ScreenStack::instance().open(u"boiteauxlettres"_s);
        std::unique_ptr<liremessagebal> screen(
            env.open<liremessagebal>(u"liremessagebal"_s, paulsMail));
        // Called by name through the meta-object, which returns false when the screen has no such
        // invokable method; a misspelt row therefore fails here.
        QVERIFY(QMetaObject::invokeMethod(screen.get(), button.toLatin1().constData()));
        QCOMPARE(ScreenStack::instance().currentKind(), kind);
        QCOMPARE(ScreenStack::instance().depth(), depth);
        if (kind == u"repondrebal"_s)
            QCOMPARE(ScreenStack::instance().currentData(), paulsMail); // handed on unchanged
        const auto *deletion = env.net->last(u"supprimermessage"_s);
        QCOMPARE(deletion != nullptr, button == u"supprimer"_s);
        if (deletion) {
            QCOMPARE(env.net->param(*deletion, u"indice"_s), u"31"_s);
            QCOMPARE(env.net->param(*deletion, u"pseudo"_s), u"Paul"_s);
        }
        QCOMPARE(env.clock->activeTimers(), 0);
        QVERIFY(alertMessages().isEmpty());
    }

    // Three screens are alive at the end, two of them already left. A heartbeat that outlived its
    // screen's turn would show as a second timer or a second deconnexion.
    void readingAndComingBackRunsOneHeartbeat()
    {
        TestEnv env;
        std::unique_ptr<boiteauxlettres> box(env.open<boiteauxlettres>(u"boiteauxlettres"_s));
        QVERIFY(env.net->reply(u"recupmessage"_s, threeMails));
        box->lire(box->blocs().at(0).toMap().value(u"boutonlire"_s).toMap());
        std::unique_ptr<liremessagebal> reading(new liremessagebal);
        reading->start(ScreenStack::instance().currentData());
        // Removes the reading entry, so the mailbox entry below is current again. The earlier
        // mailbox object is not reused: a new one starts from that entry's data.
        ScreenStack::instance().back(); // the device's back key
        std::unique_ptr<boiteauxlettres> again(new boiteauxlettres);
        again->start(ScreenStack::instance().currentData());
        QCOMPARE(env.clock->activeTimers(), 1);
        // Drops again's own list request too, so that only what the clock triggers is left to
        // compare.
        env.net->clear();
        env.clock->advance(2000);
        QCOMPARE(env.net->names(), QStringList { u"deconnexion"_s });
    }
};

QTEST_GUILESS_MAIN(TestMailbox)
#include "tst_mailbox.moc"
