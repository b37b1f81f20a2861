/*
 * Drives the members list screen over a fake transport and a hand-driven clock, checking what it
 * sends, what it shows and which screen it opens. Each test starts with the screen newly opened
 * from the menu, its first request still unanswered. A test then replies by request name with a
 * body from pageAnswer, acts on the screen, and inspects the recorded requests, the page buttons
 * or the screen stack. Time moves when a test advances the clock, which makes the periodic
 * "deconnexion" requests countable.
 */
#include "Events/customevent.h"
#include "alerts.h"
#include "pagerange.h"
#include "testenv.h"
#include "views/lesinscrits.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The argument is the complete page-count element and not just its number, so a test can leave it
// out or put garbage in it. Member i is named M followed by i, has indice 10 + i and alternates
// between genres 1 and 2: the second member is M1, indice 11, genre 2.
QByteArray pageAnswer(const QByteArray &nbrepage, int members = 2)
{
    QByteArray body = "<inscrits><page>" + nbrepage + "<numero>1</numero></page>";
    for (int i = 0; i < members; ++i)
        body += "<profil><pseudo>M" + QByteArray::number(i) + "</pseudo><indice>"
            + QByteArray::number(10 + i) + "</indice><photo>http://h/" + QByteArray::number(i)
            + ".jpg</photo><region>Bretagne</region><genre>" + QByteArray::number(1 + i % 2)
            + "</genre><age>30</age></profil>";
    return body + "</inscrits>";
}

// Flattens the button maps into page numbers, with a star after the red one, which is the notation
// of range(). Buttons 3 to 8 with 5 red become 3, 4, 5*, 6, 7, 8.
QStringList numbers(const QVariantList &pages)
{
    QStringList out;
    for (const QVariant &b : pages)
        out << b.toMap().value(u"indice"_s).toString()
                + (b.toMap().value(u"couleur"_s) == u"red"_s ? u"*"_s : QString());
    return out;
}

} // namespace

class TestLesinscrits : public MenuScreenTest<lesinscrits> {
    Q_OBJECT

    QString param(const QString &name, const QString &key) const
    {
        // The result of last() is dereferenced without a check, so a request of that name must
        // already have been sent.
        return env->net->param(*env->net->last(name), key);
    }
    void answerPage(const QByteArray &nbrepage = "<nbrepage>10</nbrepage>")
    {
        // A failing QVERIFY marks the test as failed but by default returns from this helper
        // alone; the calling test goes on.
        QVERIFY(env->net->reply(u"inscrits"_s, pageAnswer(nbrepage)));
    }

private Q_SLOTS:
    void init() { openFromMenu(u"lesinscrits"_s); }
    void cleanup() { closeScreen(); }

    void openingAsksForPageOneUnfiltered()
    {
        QCOMPARE(env->net->names(), QStringList { u"inscrits"_s });
        QCOMPARE(param(u"inscrits"_s, u"page"_s), u"1"_s);
        for (const char *key :
            { "cheveuxx", "yeuxx", "ages", "fumeurs", "matrimoniales", "religions", "lesregions" })
            QCOMPARE(param(u"inscrits"_s, QString::fromLatin1(key)), QString());
        // The children filter is a number and goes out as 0 when nothing is chosen, unlike the
        // other filters, which are empty.
        QCOMPARE(param(u"inscrits"_s, u"enfants"_s), u"0"_s);
        QCOMPARE(screen->state(), u"vgroupinscrits"_s);
        // The screen sends one "deconnexion" every 2000 ms for as long as it is open. The first
        // comes after a full interval and not at opening.
        env->clock->advance(2000);
        QCOMPARE(env->net->names(), (QStringList { u"inscrits"_s, u"deconnexion"_s }));
        env->clock->advance(2000);
        QCOMPARE(env->net->count(u"deconnexion"_s), 2);
    }

    void listAndButtonsFromTheAnswer_data()
    {
        QTest::addColumn<QByteArray>("nbrepage");
        QTest::addColumn<QStringList>("buttons");
        // On page 1 of ten the window holds six buttons, 1 to 6, and the red one is 3, not the
        // current page. With three pages all three buttons are shown and none is red.
        QTest::newRow("10 pages") << "<nbrepage>10</nbrepage>"_ba << range(1, 6, 3);
        QTest::newRow("3 pages") << "<nbrepage>3</nbrepage>"_ba << range(1, 3);
        QTest::newRow("0 pages") << "<nbrepage>0</nbrepage>"_ba << QStringList();
        QTest::newRow("none") << QByteArray() << QStringList();
        // A count that is missing, zero, negative or not a number gives no buttons, yet the two
        // members of the same answer must still be listed.
        QTest::newRow("not a number") << "<nbrepage>dix</nbrepage>"_ba << QStringList();
        QTest::newRow("negative") << "<nbrepage>-4</nbrepage>"_ba << QStringList();
    }
    void listAndButtonsFromTheAnswer()
    {
        QFETCH(QByteArray, nbrepage);
        QFETCH(QStringList, buttons);
        answerPage(nbrepage);
        QCOMPARE(numbers(screen->pages()), buttons);
        QCOMPARE(screen->listeinscrits()->count(), 2);
        const Record second = screen->listeinscrits()->rows().at(1);
        QCOMPARE(second.value(u"pseudo"_s), u"M1"_s);
        QCOMPARE(second.value(u"indice"_s), u"11"_s);
        QCOMPARE(second.value(u"photo"_s), u"http://h/1.jpg"_s);
        // A failed answer leaves list and buttons as they were, and the list says so.
        screen->recharger();
        QCOMPARE(env->net->count(u"inscrits"_s), 2);
        QCOMPARE(param(u"inscrits"_s, u"page"_s), u"1"_s);
        // Taken before the failure, so that the comparison at the end shows that the failed reload
        // did not rebuild the buttons.
        const QVariantList pages = screen->pages();
        QVERIFY(env->net->fail(u"inscrits"_s));
        QCOMPARE(screen->listeinscrits()->count(), 2);
        QVERIFY(screen->listeinscrits()->isFailed());
        QCOMPARE(screen->pages(), pages);
    }

    void changingPageKeepsTheFilters()
    {
        answerPage();
        // Setting a filter sends nothing by itself; the values travel with the next request, here
        // the one from validerecherche.
        screen->setProperty("cheveuxx", u"3"_s);
        screen->setProperty("lesregions", u"53"_s);
        screen->setEnfants(2);
        screen->validerecherche();
        QCOMPARE(param(u"inscrits"_s, u"page"_s), u"1"_s);
        // This answer again gives the window 1 to 6, so index 4 in the next step is the button of
        // page 5.
        answerPage();
        // Page 5 of ten: buttons 3 to 8, 5 red, rebuilt before the answer comes.
        screen->transmission(screen->pages().at(4).toMap());
        QCOMPARE(screen->page(), 5);
        QCOMPARE(numbers(screen->pages()), range(3, 8, 5));
        // One request from opening, one from applying the filters and one from the page button.
        QCOMPARE(env->net->count(u"inscrits"_s), 3);
        QCOMPARE(param(u"inscrits"_s, u"page"_s), u"5"_s);
        QCOMPARE(param(u"inscrits"_s, u"cheveuxx"_s), u"3"_s);
        QCOMPARE(param(u"inscrits"_s, u"lesregions"_s), u"53"_s);
        QCOMPARE(param(u"inscrits"_s, u"enfants"_s), u"2"_s);
    }

    void applyingTheFiltersKeepsThePage()
    {
        answerPage();
        // A button is identified by its "indice" entry alone, so a map with just that entry stands
        // for pressing page 3.
        screen->transmission({ { u"indice"_s, 3u } });
        screen->affinerecherche();
        QCOMPARE(screen->state(), u"vgrouprecherche"_s);
        screen->setProperty("ages", u"2"_s);
        screen->setProperty("religions", u"8"_s);
        screen->validerecherche();
        QCOMPARE(screen->state(), u"vgroupinscrits"_s);
        QCOMPARE(param(u"inscrits"_s, u"page"_s), u"3"_s);
        QCOMPARE(param(u"inscrits"_s, u"ages"_s), u"2"_s);
        QCOMPARE(param(u"inscrits"_s, u"religions"_s), u"8"_s);
        // Closing the panel sends nothing and keeps the choices.
        screen->affinerecherche();
        screen->retourinscrits();
        // The three are the opening, the page button and the applied filters. Reopening and
        // closing the panel must not add a fourth.
        QCOMPARE(env->net->count(u"inscrits"_s), 3);
        QCOMPARE(screen->property("ages").toString(), u"2"_s);
    }

    // The heading and "Peu importe" carry the empty code: the filter goes.
    void emptyCodeRemovesTheFilter()
    {
        screen->setProperty("yeuxx", u"2"_s);
        screen->validerecherche();
        QCOMPARE(param(u"inscrits"_s, u"yeuxx"_s), u"2"_s);
        screen->setProperty("yeuxx", QString());
        screen->validerecherche();
        QCOMPARE(param(u"inscrits"_s, u"yeuxx"_s), QString());
    }

    // Only 1 and 2 are accepted as a choice. After 1, the calls with 0 and 3 leave the value at 1,
    // and 2 replaces it, so the initial 0 cannot be restored through the setter.
    void childrenChoiceHasNoWayBack()
    {
        QCOMPARE(screen->enfants(), 0);
        screen->setEnfants(1);
        QCOMPARE(screen->enfants(), 1);
        screen->setEnfants(0);
        screen->setEnfants(3);
        QCOMPARE(screen->enfants(), 1);
        screen->setEnfants(2);
        QCOMPARE(screen->enfants(), 2);
    }

    // Each opening of the panel asks for the regions again. A usable answer replaces the previous
    // list, while an empty array, an object in place of an array, or text that is not JSON leaves
    // it untouched.
    void regionsFromEachOpeningOfThePanel()
    {
        screen->affinerecherche();
        QVERIFY(env->net->reply(u"regionale"_s,
            R"([{"nom_region":"Bretagne","code_region":"53"},{"nom_region":"Corse","code_region":"94"}])"));
        const QVariantList first = screen->regions();
        QCOMPARE(first.size(), 2);
        QCOMPARE(first.at(1).toMap().value(u"label"_s), u"Corse"_s);
        QCOMPARE(first.at(1).toMap().value(u"value"_s), u"94"_s);
        for (const QByteArray &useless : { "[]"_ba, R"({"nom_region":"Alsace"})"_ba, "oops"_ba }) {
            screen->retourinscrits();
            screen->affinerecherche();
            QVERIFY(env->net->reply(u"regionale"_s, useless));
            QCOMPARE(screen->regions(), first);
        }
        // The first opening plus one for each of the three useless answers.
        QCOMPARE(env->net->count(u"regionale"_s), 4);
        screen->affinerecherche();
        QVERIFY(env->net->reply(u"regionale"_s, R"([{"nom_region":"Alsace","code_region":"42"}])"));
        // Size 1 and not 3: the new regions replace the earlier two and are not appended to them.
        QCOMPARE(screen->regions().size(), 1);
    }

    // Just the message "un" holds the user back with a warning. Another value, a missing message
    // or an unreadable body opens the contact form.
    void contactChecksTheLastMail_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("opened");
        QTest::newRow("un") << R"({"message":"un"})"_ba << u"lesinscrits"_s;
        QTest::newRow("zero") << R"({"message":"zero"})"_ba << u"contactbalinscrits"_s;
        QTest::newRow("none") << R"({})"_ba << u"contactbalinscrits"_s;
        QTest::newRow("malformed") << "un"_ba << u"contactbalinscrits"_s;
    }
    void contactChecksTheLastMail()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, opened);
        answerPage();
        const Record row = screen->listeinscrits()->rows().at(1);
        screen->onListEvent(CustomEvent::CLICK_CONTACT, row);
        QCOMPARE(env->net->last(u"nbremessages"_s)->request.operation.path,
            u"lesinscrits/nbremessages"_s);
        QCOMPARE(param(u"nbremessages"_s, u"destinataire"_s), u"M1"_s);
        // The screen stays busy while the check is pending, since the answer decides whether the
        // form opens.
        QVERIFY(screen->isBusy());
        QVERIFY(env->net->reply(u"nbremessages"_s, answer));
        QCOMPARE(ScreenStack::instance().currentKind(), opened);
        const bool stays = opened == u"lesinscrits"_s;
        QCOMPARE(alertMessages(),
            stays ? QStringList { u"Votre correspondant n'a pas encore lu votre dernier "
                                  "message.Attendez qu'il le lise"_s }
                  : QStringList());
        if (!stays)
            QCOMPARE(ScreenStack::instance().currentData(), row);
        // Counted before the clock moves, so that the next check sees the effect of one interval:
        // one more request if the list is still open, none if the form has replaced it.
        const int beats = env->net->count(u"deconnexion"_s);
        env->clock->advance(2000);
        QCOMPARE(env->net->count(u"deconnexion"_s), beats + (stays ? 1 : 0));
    }

    // Two contact checks cross: the form opens for the member whose button was used last.
    void crossingContactsOpenTheLastOne()
    {
        answerPage();
        const QList<Record> rows = screen->listeinscrits()->rows();
        screen->onListEvent(CustomEvent::CLICK_CONTACT, rows.at(0));
        screen->onListEvent(CustomEvent::CLICK_CONTACT, rows.at(1));
        QVERIFY(env->net->reply(u"nbremessages"_s, R"({"message":"zero"})"));
        // A single answer is enough to open the form, and the form carries the record of the
        // second click, M1, not that of M0.
        QCOMPARE(ScreenStack::instance().currentData().value(u"pseudo"_s), u"M1"_s);
    }

    void profileAndBack()
    {
        answerPage();
        const Record row = screen->listeinscrits()->rows().at(0);
        screen->onListEvent(CustomEvent::CLICK_PROFIL, row);
        QCOMPARE(ScreenStack::instance().currentKind(), u"voirprofil"_s);
        QCOMPARE(ScreenStack::instance().currentData(), row);
        // Leaving for the profile must stop the list's periodic requests, so no timer may remain.
        QCOMPARE(env->clock->activeTimers(), 0);

        ScreenStack::instance().back();
        // Coming back builds a new list object, started from the data of the stack's current
        // entry. Neither the page nor the rows of the earlier object carry over.
        std::unique_ptr<lesinscrits> again(new lesinscrits);
        again->start(ScreenStack::instance().currentData());
        // Back from the profile, the list starts again at page 1.
        QCOMPARE(param(u"inscrits"_s, u"page"_s), u"1"_s);
        const int depth = ScreenStack::instance().depth();
        again->retourmenu();
        QCOMPARE(ScreenStack::instance().currentKind(), u"menu"_s);
        QCOMPARE(ScreenStack::instance().depth(), depth + 1); // a new menu on top
        QCOMPARE(env->clock->activeTimers(), 0);
    }
};

QTEST_MAIN(TestLesinscrits)
#include "tst_lesinscrits.moc"
