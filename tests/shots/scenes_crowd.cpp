// Pictures of the demo crowd at work: the lobby with the demo members, a duo with one of them
// and her camera, the chat room with a demo member's camera in a slot and one of them watching.
// The server seeds its demo members; the crowd signs them in, on a quick table of its own.
#include "Events/customevent.h"
#include "app/environment.h"
#include "app/ops/live.h"
#include "app/screenstack.h"
#include "crowdprocess.h"
#include "scene.h"
#include "session/sessionpseudo.h"
#include "views/chatroom2.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QStringList demo { u"--pwhash"_s, u"min"_s, u"--quiet"_s, u"--demo"_s };

// Lucie accepts at once and writes, Camille watches whoever comes into the room, Hugo does not.
const QByteArray table = R"({ "seed": 3,
  "defaults": { "acceptChance": 1, "acceptDelay": [300, 600], "askEvery": [0, 0],
    "lineDelay": [800, 1500], "lines": 2, "duoStay": [120000, 120000],
    "boardEvery": [3000, 5000], "watchDelay": [0, 0] },
  "members": [ { "pseudo": "Lucie", "mark": "#e07a5f", "toneHz": 440 },
    { "pseudo": "Paul", "mark": "#3d85c6", "toneHz": 550 },
    { "pseudo": "Camille", "room": true, "mark": "#81b29a", "toneHz": 660,
      "watchDelay": [200, 400] },
    { "pseudo": "Hugo", "room": true, "mark": "#f2cc8f", "toneHz": 330 } ] })";

/// The crowd for this scene; it signs out and goes when the picture is taken.
bool startCrowd(const SceneContext &context)
{
    auto *crowd = new CrowdProcess;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [crowd] { delete crowd; });
    const bool ready = crowd->start(context.serviceUrl, context.mediaHost,
        context.dataPath + u"/demo-credentials.txt"_s, table);
    if (!ready)
        qWarning("%s", qPrintable(crowd->error()));
    return ready;
}

/// The person trying the service: a new member, signed in.
QByteArray signUp(SceneContext &context)
{
    QByteArray token = context.registerMember(u"Zoe"_s, u"2"_s);
    Environment::instance().transport().setToken(token);
    sessionpseudo::instance().setPseudo(u"Zoe"_s);
    return token;
}

void lobby(SceneContext &context)
{
    startCrowd(context);
    signUp(context);
    ScreenStack::instance().open(u"login"_s);
}

void duo(SceneContext &context)
{
    startCrowd(context);
    // Asked as her contact screen would; the lobby's watch opens the duo once she accepts.
    context.call(ops::demandeduolive(u"Lucie"_s), signUp(context));
    ScreenStack::instance().open(u"login"_s);
}

void room(SceneContext &context)
{
    startCrowd(context);
    signUp(context);
    ScreenStack::instance().open(u"menu"_s);
    ScreenStack::instance().open(u"chatroom2"_s);
    // Once the presence list is in, Zoe watches Camille in slot 1.
    QTimer::singleShot(3600, qApp, [] {
        auto *screen = qobject_cast<chatroom2 *>(ScreenStack::instance().current());
        if (!screen)
            return;
        screen->onListEvent(CustomEvent::CLICK_CONTACT, { { u"pseudo"_s, u"Camille"_s } });
        screen->tonton1();
    });
}

} // namespace

VELUNOR_SCENE({ .name = u"foule-salon"_s,
    .description = u"the lobby with the demo crowd connected"_s,
    .serverArguments = demo,
    .settleMs = 2500,
    .prepare = lobby,
    .window = { 480, 800 },
    .media = true });

VELUNOR_SCENE({ .name = u"foule-duo"_s,
    .description = u"a duo with a demo member, her camera and her lines"_s,
    .serverArguments = demo,
    .settleMs = 12000,
    .prepare = duo,
    .window = { 1280, 800 },
    .media = true });

VELUNOR_SCENE({ .name = u"foule-chat"_s,
    .description = u"the chat room with a demo member's camera in a slot, watched by one"_s,
    .serverArguments = demo,
    .settleMs = 12000,
    .prepare = room,
    .window = { 1280, 800 },
    .media = true });
