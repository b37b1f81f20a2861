// A small view that plays the synthetic stream through the local media server in a QML
// VideoOutput, as a screen will: bench_media_viewer [--seconds N] (0: until closed).
#include "mediaconnection.h"
#include "mediaservices.h"
#include "syntheticsource.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QVideoSink>

using namespace Qt::StringLiterals;

static const char *const viewQml = R"(
import QtQuick
import QtQuick.Window
import QtMultimedia
Window {
    width: 400; height: 330; visible: true; color: "#202020"
    title: "Flux de test"
    VideoOutput { objectName: "partenaire"; x: 20; y: 20; width: 360; height: 270 }
    Text { x: 20; y: 300; color: "white"; text: "membrea, flux synthétique lu par le serveur local" }
}
)";

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({ u"seconds"_s, u"Quit after N seconds (0: stay)."_s, u"N"_s, u"0"_s });
    parser.process(app);

    MediaServices services;
    if (!services.start())
        qFatal("%s", qPrintable(services.error()));
    QQmlApplicationEngine engine;
    engine.loadData(viewQml);
    QObject *video = engine.rootObjects().value(0)->findChild<QObject *>(u"partenaire"_s);
    auto *sink = video->property("videoSink").value<QVideoSink *>();

    SyntheticSource source;
    MediaConnection publisher, player;
    QObject::connect(
        &publisher, &MediaConnection::connected, [&] { publisher.publish(u"membrea"_s, &source); });
    QObject::connect(&player, &MediaConnection::connected,
        [&] { player.play(u"membrea"_s, sink, QSize(360, 270)); });
    // membrea publishes under his own name; spectateur, another member, plays him.
    publisher.connectTo(
        MediaConnection::address(services.mediaHost()), services.token(u"membrea"_s));
    player.connectTo(
        MediaConnection::address(services.mediaHost()), services.token(u"spectateur"_s));

    if (const int seconds = parser.value(u"seconds"_s).toInt(); seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QGuiApplication::quit);
    const int rc = app.exec();
    // Published, then played, then the connections: the order a screen closes in.
    publisher.close();
    player.close();
    return rc;
}
