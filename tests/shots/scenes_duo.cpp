// Pictures of a duo with both videos and of the chat room with a slot playing, on a phone's
// window and on a desktop's. The other members are played by the scene: their requests go
// straight to the server and their cameras are synthetic streams of the scene's own.
#include "Events/customevent.h"
#include "app/environment.h"
#include "app/media/mediaconnection.h"
#include "app/media/syntheticsource.h"
#include "app/ops/duo.h"
#include "app/ops/live.h"
#include "app/ops/room.h"
#include "app/screenstack.h"
#include "scene.h"
#include "session/sessionpseudo.h"
#include "views/chatroom2.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Seeds a reference server for two situations, a duo and a chat room, and leaves the client
// showing Lucie's side of them. The two preparing functions follow one path: register the members,
// send the others' requests with their own tokens, start timers and a media stream that outlive
// the function, then sign the client in as Lucie and open her screens. Signing in comes after the
// seeding, so the screens open on a conversation that already exists. Each preparation serves two
// scenes that differ in window size.
const QStringList quiet { u"--pwhash"_s, u"min"_s, u"--quiet"_s };

/// Another member's camera: a synthetic stream published under his pseudonym, with his token.
void publish(
    const SceneContext &context, const QString &pseudo, const QByteArray &token, const QColor &mark)
{
    // Owned by the application, since nothing is returned to the caller: the stream must go on
    // after the preparation has ended.
    auto *connection = new MediaConnection(qApp);
    // A child of the connection, so the source lives exactly as long as what publishes it.
    auto *source = new SyntheticSource({ .size = { 640, 480 }, .mark = mark }, connection);
    // The handler is attached before connecting, so the signal cannot be missed. The lambda copies
    // the pseudonym, as the caller's reference may be gone when the signal comes.
    QObject::connect(connection, &MediaConnection::connected, connection,
        [=] { connection->publish(pseudo, source); });
    connection->connectTo(MediaConnection::address(context.mediaHost), token);
}

/// Keeps a member present as his own screen would, every second.
void keepPresent(const SceneContext &context, const QByteArray &token, const QString &operation,
    const QList<QPair<QString, QString>> &params = {})
{
    // The application owns the timer and nothing here stops it, so the member stays present until
    // the program ends.
    auto *timer = new QTimer(qApp);
    // Everything is captured by value, because the first call happens a second after this function
    // has returned.
    QObject::connect(timer, &QTimer::timeout, qApp,
        [context, token, operation, params] { context.call(operation, params, token); });
    timer->start(1000);
}

void duo(SceneContext &context)
{
    const QByteArray lucie = context.registerMember(u"Lucie"_s, u"2"_s);
    const QByteArray paul = context.registerMember(u"Paul"_s, u"1"_s);
    context.call(ops::demandeduolive(u"Paul"_s), lucie);
    context.call(ops::acceptationduo(u"Lucie"_s), paul);
    const QList<QPair<QString, QString>> withLucie { { u"partenaire"_s, u"Lucie"_s } };
    context.call(ops::deconnexionduo(u"Paul"_s), lucie);
    const auto line = [&](const QByteArray &token, const QString &partner, const QString &text) {
        context.call(ops::envoimessageduo(partner, text), token);
    };
    line(lucie, u"Paul"_s, u"Coucou Paul, tu me vois bien ?"_s);
    line(paul, u"Lucie"_s, u"Oui très bien ! Et moi ?"_s);
    line(lucie, u"Paul"_s, u"Parfaitement, et je t'entends aussi."_s);
    keepPresent(context, paul, u"deconnexionduo"_s, withLucie);
    publish(context, u"Paul"_s, paul, QColor(0, 160, 255));
    signInAs(u"Lucie"_s, lucie);
    ScreenStack::instance().open(
        u"duoarea"_s, { { u"duoaccepte"_s, u"2"_s }, { u"destinataire"_s, u"Paul"_s } });
}

void room(SceneContext &context)
{
    const QByteArray lucie = context.registerMember(u"Lucie"_s, u"2"_s);
    const QByteArray paul = context.registerMember(u"Paul"_s, u"1"_s);
    const QByteArray camille = context.registerMember(u"Camille"_s, u"2"_s);
    const QByteArray hugo = context.registerMember(u"Hugo"_s, u"1"_s);
    for (const QByteArray &token : { paul, camille, hugo })
        context.call(ops::insertionpseudodanschatroom(), token);
    context.call(ops::camoupascam(true), paul);
    context.call(ops::camoupascam(false), camille);
    context.call(ops::jenvoimonmessage(u"Bonsoir tout le monde"_s), paul);
    context.call(ops::jenvoimonmessage(u"Salut Paul, ça va ?"_s), camille);
    for (const QByteArray &token : { paul, camille, hugo })
        keepPresent(context, token, u"deconnexion"_s);
    publish(context, u"Paul"_s, paul, QColor(0, 160, 255));
    signInAs(u"Lucie"_s, lucie);
    ScreenStack::instance().open(u"menu"_s);
    ScreenStack::instance().open(u"chatroom2"_s);
    // Hugo watches Lucie once she is in the room.
    QTimer::singleShot(500, qApp,
        [context, hugo] { context.call(ops::ilaunecamoupas(ops::Slot::One, u"Lucie"_s), hugo); });
    // Once the presence list is in, Lucie watches Paul in slot 1 and Camille, who has no camera,
    // in slot 2.
    QTimer::singleShot(3600, qApp, [] {
        auto *screen = qobject_cast<chatroom2 *>(ScreenStack::instance().current());
        if (!screen)
            return;
        screen->onListEvent(CustomEvent::CLICK_CONTACT, { { u"pseudo"_s, u"Paul"_s } });
        screen->tonton1();
        screen->onListEvent(CustomEvent::CLICK_CONTACT, { { u"pseudo"_s, u"Camille"_s } });
        screen->tonton();
    });
}

} // namespace

VELUNOR_SCENE({ .name = u"duo-telephone"_s,
    .description = u"a duo with both videos on a phone's window"_s,
    .serverArguments = quiet,
    .settleMs = 5000,
    .prepare = duo,
    .window = { 480, 800 },
    .media = true });

VELUNOR_SCENE({ .name = u"duo-bureau"_s,
    .description = u"a duo with both videos on a desktop's window"_s,
    .serverArguments = quiet,
    .settleMs = 5000,
    .prepare = duo,
    .window = { 1280, 800 },
    .media = true });

// The longer settling time covers the timers of the preparation: the slots are filled at 3600 ms,
// which leaves 4400 of the 8000 ms for the video to start.
VELUNOR_SCENE({ .name = u"chat-telephone"_s,
    .description = u"the chat room with a slot playing on a phone's window"_s,
    .serverArguments = quiet,
    .settleMs = 8000,
    .prepare = room,
    .window = { 480, 800 },
    .media = true });

VELUNOR_SCENE({ .name = u"chat-bureau"_s,
    .description = u"the chat room with a slot playing on a desktop's window"_s,
    .serverArguments = quiet,
    .settleMs = 8000,
    .prepare = room,
    .window = { 1280, 800 },
    .media = true });
