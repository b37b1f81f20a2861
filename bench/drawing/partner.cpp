// The other member of a scene, in a process of his own so that his camera's encoding is not
// counted in the client's CPU: a synthetic camera published under his pseudonym, and his place
// kept alive every second as his own screen would.
#include "app/media/mediaconnection.h"
#include "app/media/syntheticsource.h"
#include "app/ops/duo.h"
#include "app/ops/room.h"
#include "app/ops/shell.h"
#include "drawing.h"
#include "scene.h"

#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

int runPartner(int argc, char **argv)
{
    if (argc < 8)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const SceneContext context { QUrl(args[2]), args[3], {} };
    const QString &pseudo = args[4];
    const QByteArray token = args[5].toLatin1();
    const bool room = args[6] == u"room"_s;
    const bool duo = args[6] == u"duo"_s;
    const QString &partner = args[7];
    if (room) {
        context.call(ops::insertionpseudodanschatroom(), token);
        context.call(ops::camoupascam(true), token);
    }
    SyntheticSource source({ .size = { 640, 480 }, .mark = QColor(0, 160, 255) });
    MediaConnection connection; // its stream uses the source: it goes first
    QObject::connect(&connection, &MediaConnection::connected, &connection,
        [&] { connection.publish(pseudo, &source); });
    if (room || duo) // in the lobby he is only present
        connection.connectTo(MediaConnection::address(args[3]), token);
    QTimer presence;
    QObject::connect(&presence, &QTimer::timeout, &app,
        [&] { context.call(duo ? ops::deconnexionduo(partner) : ops::deconnexion(), token); });
    presence.start(1000);
    return QGuiApplication::exec();
}
