// Pictures of the members list, its filter panel, the search, profiles and the crushes list,
// against a server with its demo members. Sophie signs in through the sign-in form and goes
// through the menu, pressing what a member would press (the screens' handlers).
#include "app/environment.h"
#include "app/httptransport.h"
#include "app/ops/mail.h"
#include "app/ops/members.h"
#include "app/ops/profile.h"
#include "app/ops/signin.h"
#include "app/recordlistmodel.h"
#include "app/screenstack.h"
#include "scene.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Each scene fills the server through prepareSophie, then drives the real screens with a list of
// steps until the window shows the state to be pictured. prepareSophie has to come first, because
// the sign-in steps use the account it creates. signInAndOpen gives the steps from the first
// screen to a menu entry, a scene may append its own, and walk runs them in order on timers. The
// scene function has returned long before the last step acts, so the lambdas hold their data by
// value. Properties and handlers are looked up by name at run time, so renaming one breaks a scene
// without a compile error.
const QStringList demoServer { u"--demo"_s, u"--pwhash"_s, u"min"_s, u"--quiet"_s };

// The action of a step has to lead to the screen named by the next step, since walk waits for that
// screen but does nothing to open it.
struct Step {
    QString kind; ///< the screen the step waits for
    std::function<void(QObject *screen)> act;
};

/// Runs each step once the stack shows its screen and its view has had a moment to load.
void walk(const QList<Step> &steps)
{
    // Ends the recursion: each round passes on the steps after its own, and the last round passes
    // on an empty list.
    if (steps.isEmpty())
        return;
    auto *poll = new QTimer;
    poll->start(100);
    // The steps are copied into the lambda because the caller's list is often a temporary, gone
    // before the first tick. There is no time limit: if the awaited screen never comes, the timer
    // goes on polling and the later steps never run.
    QObject::connect(poll, &QTimer::timeout, [poll, steps] {
        if (ScreenStack::instance().currentKind() != steps.first().kind
            || !ScreenStack::instance().current())
            return;
        // Stops the polling once the screen is found. Without it, a tick 100 ms later would find
        // the same screen and start the same step again during the 700 ms wait.
        poll->deleteLater();
        QTimer::singleShot(700, [steps] {
            // The screen is asked for again here, as 700 ms have passed since the check. The wait
            // for the next step starts after this action, so two steps never overlap.
            steps.first().act(ScreenStack::instance().current());
            walk(steps.mid(1));
        });
    });
}

/// A member's choice in a drop-down list of the view: the row shown, then the list's signal.
void pick(const QString &box, int row)
{
    // A box that is not in the view is skipped silently. Setting currentIndex from code does not
    // emit activated, which a ComboBox keeps for the user's own choice, so handlers tied to that
    // signal need the second call.
    if (QQuickItem *item = viewItem(box)) {
        item->setProperty("currentIndex", row);
        QMetaObject::invokeMethod(item, "activated", Q_ARG(int, row));
    }
}

QByteArray jpeg(const QColor &colour)
{
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named because a buffer has no file name whose suffix could tell it.
    image.save(&buffer, "JPEG");
    return bytes;
}

/// Sophie with a photo online, visited by three members (two of them with a crush), and a
/// dozen more members so that the list has more than six pages.
void prepareSophie(SceneContext &context)
{
    // Sophie must exist before the visitors below, whose calls all name her. The token returned
    // here signs the photo upload further down.
    const QByteArray sophie = context.registerMember(u"Sophie"_s, u"2"_s);
    const QString indice
        = results::jsonObject(context.call(ops::loginpseudo(u"Sophie"_s, u"secret1"_s)))
              .value(u"indice"_s)
              .toString();
    // The upload takes the last two digits of the number and the two before them, and the zeros
    // make sure there are four. Number 7 becomes "0007" and gives "07" and "00"; number 1234
    // becomes "0001234" and gives "34" and "12".
    const QString padded = u"000"_s + indice;
    context.call(ops::envoi(jpeg(QColor(0xe0, 0x90, 0xa0)).toBase64(), padded.right(2),
                     padded.mid(padded.size() - 4, 2), indice),
        sophie);
    // Registers Nouveau1 to Nouveau12, with the second argument alternating: "2" for Nouveau1, "1"
    // for Nouveau2, so six of each.
    for (int i = 0; i < 12; ++i)
        context.registerMember(u"Nouveau"_s + QString::number(i + 1), i % 2 ? u"1"_s : u"2"_s);
    // The first entry spells out std::pair because the list's element type is deduced from it; the
    // bare braces after it could not provide one.
    for (const auto &[pseudo, crush] :
        { std::pair { u"Julien"_s, true }, { u"Nadia"_s, false }, { u"Karim"_s, true } }) {
        const QByteArray token
            = context.registerMember(pseudo, pseudo == u"Nadia"_s ? u"2"_s : u"1"_s);
        // Made with the visitor's own token, so that the visit counts as that member's. Nadia
        // stops here, while Julien and Karim go on to send a crush.
        context.call(u"voirprofil/recupprofil"_s, { { u"pseudo"_s, u"Sophie"_s } }, token);
        if (crush)
            context.call(ops::requetecoupdecoeur(u"Sophie"_s), token);
    }
}

/// From the first screen: the sign-in form, the lobby, the menu, then `menuEntry`.
QList<Step> signInAndOpen(const char *menuEntry)
{
    // The menu entry is kept as a bare pointer and used seconds later, so callers should pass a
    // string literal, which lives as long as the program. Nothing here waits for the screen which
    // that entry opens; a scene that acts on it appends a step of its own.
    return {
        { u"inscription"_s, [](QObject *s) { QMetaObject::invokeMethod(s, "pagedelog"); } },
        { u"pagelogin"_s,
            [](QObject *s) {
                s->setProperty("pseudo", u"Sophie"_s);
                s->setProperty("passe", u"secret1"_s);
                QMetaObject::invokeMethod(s, "validation");
            } },
        { u"login"_s, [](QObject *s) { QMetaObject::invokeMethod(s, "retourmenu"); } },
        { u"menu"_s, [menuEntry](QObject *s) { QMetaObject::invokeMethod(s, menuEntry); } },
    };
}

/// The members list's row of that member, once the page holding it is shown.
Record rowOf(QObject *list, const QString &pseudo)
{
    // A list without a model counts as having no rows. The empty record returned when nobody
    // matches is what tells openProfileFromTheList to turn the page.
    auto *model = list->property("listeinscrits").value<RecordListModel *>();
    for (const Record &row : model ? model->rows() : QList<Record>())
        if (row.value(u"pseudo"_s) == pseudo)
            return row;
    return {};
}

/// Goes through the pages until the member's row shows, then opens the member's profile.
void openProfileFromTheList(QObject *list, const QString &pseudo, int page = 1)
{
    // The row is looked for before the page limit is checked, so the last page asked for is still
    // searched.
    if (const Record row = rowOf(list, pseudo); !row.isEmpty()) {
        QMetaObject::invokeMethod(
            list, "onListEvent", Q_ARG(QString, u"click_profil"_s), Q_ARG(QVariantMap, row));
        return;
    }
    // Keeps the search from going on for ever when the member is not in the list. The call with
    // page 12 still asks for page 13, and the call with page 13 looks there and gives up.
    if (page > 12)
        return;
    // The map stands in parentheses of its own because Q_ARG is a macro, and the commas inside
    // braces would otherwise split its arguments. The page number is counted from 1 here and not
    // read from the list, so the search has to start with the list on its first page.
    QMetaObject::invokeMethod(
        list, "transmission", Q_ARG(QVariantMap, (QVariantMap { { u"indice"_s, page + 1 } })));
    // Leaves 400 ms for the page to arrive before its rows are read. The list is held by a plain
    // pointer, so it must stay open until the search ends.
    QTimer::singleShot(
        400, [list, pseudo, page] { openProfileFromTheList(list, pseudo, page + 1); });
}

} // namespace

VELUNOR_SCENE({ u"inscrits-pages"_s, u"the members list on page 3: the window of page buttons"_s,
    demoServer, 7000, [](SceneContext &context) {
        prepareSophie(context);
        walk(signInAndOpen("inscrits")
            << Step { u"lesinscrits"_s, [](QObject *list) {
                         QMetaObject::invokeMethod(list, "transmission",
                             Q_ARG(QVariantMap, (QVariantMap { { u"indice"_s, 3 } })));
                     } });
    } });

VELUNOR_SCENE({ u"inscrits-filtres"_s, u"the filter panel with choices made"_s, demoServer, 7000,
    [](SceneContext &context) {
        prepareSophie(context);
        walk(signInAndOpen("inscrits")
            << Step { u"lesinscrits"_s, [](QObject *list) {
                         // The panel gets 600 ms to appear before its boxes are looked up, since
                         // pick passes over a box it cannot find.
                         QMetaObject::invokeMethod(list, "affinerecherche");
                         QTimer::singleShot(600, [] {
                             pick(u"cheveux"_s, 3);
                             pick(u"age"_s, 2);
                             pick(u"fumeur"_s, 3);
                             pick(u"regionaless"_s, 1);
                             if (QQuickItem *radio = viewItem(u"sansenfants"_s)) {
                                 radio->setProperty("checked", true);
                                 // Setting the property alone is not a press, so the signal is
                                 // raised as well, as pick does for the lists.
                                 QMetaObject::invokeMethod(radio, "clicked");
                             }
                         });
                     } });
    } });

VELUNOR_SCENE({ u"inscrits-filtre-applique"_s, u"the members list with blond hair asked for"_s,
    demoServer, 7500, [](SceneContext &context) {
        prepareSophie(context);
        walk(signInAndOpen("inscrits")
            << Step { u"lesinscrits"_s, [](QObject *list) {
                         QMetaObject::invokeMethod(list, "affinerecherche");
                         QTimer::singleShot(600, [list] {
                             // The choice has to be made before validerecherche is called, or the
                             // search would start without it.
                             pick(u"cheveux"_s, 3);
                             QMetaObject::invokeMethod(list, "validerecherche");
                         });
                     } });
    } });

VELUNOR_SCENE({ u"profil-photos"_s, u"a member's profile with four photos, from the list"_s,
    demoServer, 9000, [](SceneContext &context) {
        prepareSophie(context);
        // Amandine is not registered by prepareSophie, so she has to come from the server's demo
        // members. If no page holds her, the list stays on the last page reached.
        walk(signInAndOpen("inscrits") << Step { u"lesinscrits"_s,
                 [](QObject *list) { openProfileFromTheList(list, u"Amandine"_s); } });
    } });

VELUNOR_SCENE({ u"profil-coup-de-coeur"_s, u"a crush sent from a profile"_s, demoServer, 9500,
    [](SceneContext &context) {
        prepareSophie(context);
        // The second step waits for the profile itself, so it does not matter how many pages were
        // turned before the member was found.
        walk(signInAndOpen("inscrits")
            << Step { u"lesinscrits"_s,
                   [](QObject *list) { openProfileFromTheList(list, u"Amandine"_s); } }
            << Step { u"voirprofil"_s,
                   [](QObject *profile) { QMetaObject::invokeMethod(profile, "coupdecoeurs"); } });
    } });

VELUNOR_SCENE(
    { u"profil-long"_s, u"the profile of the longest pseudonym, with a long description"_s,
        demoServer, 9000, [](SceneContext &context) {
            prepareSophie(context);
            walk(signInAndOpen("inscrits") << Step {
                     u"lesinscrits"_s, [](QObject *list) {
                         openProfileFromTheList(list, u"AlexandrineDelacroix19905"_s);
                     } } << Step { u"voirprofil"_s, [](QObject *) {
                                      // Down to the description.
                                      if (QQuickItem *flick = viewItem(u"defilement"_s))
                                          flick->setProperty("contentY", 560);
                                  } });
        } });

VELUNOR_SCENE({ u"recherche"_s, u"members whose pseudonym holds \"an\""_s, demoServer, 7000,
    [](SceneContext &context) {
        prepareSophie(context);
        walk(signInAndOpen("cherche") << Step { u"recherche"_s, [](QObject *search) {
                                                   // The text goes in first, because rechercher is
                                                   // called without arguments.
                                                   search->setProperty("tapepseudo", u"an"_s);
                                                   QMetaObject::invokeMethod(search, "rechercher");
                                               } });
    } });

VELUNOR_SCENE({ u"recherche-vide"_s, u"a search with an empty text"_s, demoServer, 6500,
    [](SceneContext &context) {
        prepareSophie(context);
        walk(signInAndOpen("cherche") << Step { u"recherche"_s,
                 [](QObject *search) { QMetaObject::invokeMethod(search, "rechercher"); } });
    } });

VELUNOR_SCENE({ u"coups-de-coeur"_s, u"the crushes and visits of Sophie"_s, demoServer, 6500,
    [](SceneContext &context) {
        prepareSophie(context);
        // No step follows the menu entry: the visits and crushes made by prepareSophie are what
        // the screen has to show.
        walk(signInAndOpen("coupdecoeurs"));
    } });

VELUNOR_SCENE({ u"coups-de-coeur-contact"_s, u"writing to a visitor whose last mail is unread"_s,
    demoServer, 7500, [](SceneContext &context) {
        prepareSophie(context);
        // The context is captured by copy, because this step runs after the scene function, and
        // with it its reference parameter, is gone.
        walk(signInAndOpen("coupdecoeurs")
            << Step { u"coupdecoeur"_s, [context](QObject *s) {
                         // Sophie's last mail to Julien is still unread.
                         const QByteArray sophie = results::jsonObject(
                             context.call(ops::loginpseudo(u"Sophie"_s, u"secret1"_s)))
                                                       .value(u"token"_s)
                                                       .toString()
                                                       .toUtf8();
                         // prepareSophie does not hand out Sophie's token, hence the second
                         // sign-in above. The mail has to be sent before donneescontact is called,
                         // so that an unread one is waiting by then.
                         context.call(ops::envoimessage(u"Julien"_s, u"Coucou"_s, {}), sophie);
                         // Each entry wraps the member's record in an inner map under "donnees",
                         // and that inner map is what the handler is given.
                         const QVariantList entries = s->property("conteneur").toList();
                         for (const QVariant &e : entries)
                             if (e.toMap().value(u"donnees"_s).toMap().value(u"pseudo"_s)
                                 == u"Julien"_s)
                                 QMetaObject::invokeMethod(s, "donneescontact",
                                     Q_ARG(QVariantMap, e.toMap().value(u"donnees"_s).toMap()));
                     } });
    } });

// Once Sophie is in, the service stops answering: the list says so and keeps its page buttons.
VELUNOR_SCENE({ u"inscrits-echec"_s, u"the members list when the server does not answer"_s,
    demoServer, 7000, [](SceneContext &context) {
        prepareSophie(context);
        walk(signInAndOpen("inscrits")
            << Step { u"lesinscrits"_s, [](QObject *list) {
                         // The transport is replaced at this point and not earlier, because the
                         // sign-in and the first page need the real server. The settings are
                         // carried over, and the page request below is the first thing this step
                         // asks for after the change.
                         Environment::instance().install(
                             std::make_shared<HttpTransport>(QUrl(u"http://127.0.0.1:9/api/"_s)),
                             std::make_shared<QtScheduler>(), Environment::instance().settings());
                         QMetaObject::invokeMethod(list, "transmission",
                             Q_ARG(QVariantMap, (QVariantMap { { u"indice"_s, 2 } })));
                     } });
    } });

VELUNOR_SCENE({ u"coups-de-coeur-supprime"_s, u"the crushes list opened anew after a deletion"_s,
    demoServer, 7500, [](SceneContext &context) {
        prepareSophie(context);
        walk(signInAndOpen("coupdecoeurs")
            << Step { u"coupdecoeur"_s, [](QObject *s) {
                         const QVariantList entries = s->property("conteneur").toList();
                         // Calling first() on an empty list is not allowed, so with no entries the
                         // step does nothing.
                         if (!entries.isEmpty())
                             QMetaObject::invokeMethod(s, "donneessupprime",
                                 Q_ARG(QVariantMap,
                                     entries.first().toMap().value(u"donnees"_s).toMap()));
                     } });
    } });

VELUNOR_SCENE({ u"profil-retour"_s, u"back from a profile: the members list from page 1"_s,
    demoServer, 10000, [](SceneContext &context) {
        prepareSophie(context);
        // The return is a step of its own, so that it is sent to the profile once that is the
        // current screen, and not to the list.
        walk(signInAndOpen("inscrits") << Step {
                 u"lesinscrits"_s, [](QObject *list) {
                     openProfileFromTheList(list, u"Amandine"_s);
                 } } << Step { u"voirprofil"_s, [](QObject *profile) {
                                  QMetaObject::invokeMethod(profile, "retourpageprecedente");
                              } });
    } });
