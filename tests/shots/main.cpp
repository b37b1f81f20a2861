// Takes a picture of the client's real window for one scene: velunor-shots <scene> <out.png>.
// It starts the reference server itself (VELUNOR_SERVER_BIN) on a free loopback port.
#include "app/environment.h"
#include "app/fonts.h"
#include "app/httptransport.h"
#include "app/language.h"
#include "app/rtmpmedia.h"
#include "app/screenstack.h"
#include "app/velunor.h"
#include "localmediaserver.h"
#include "scene.h"
#include "serverprocess.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

// Finds the scene by name, starts what it needs, runs the client's shell against it and saves the
// window after the scene's settling time. The servers come first because their addresses go into
// the settings, and the environment must be filled before the shell starts. The exit code is 0 for
// a saved picture, 1 for a failure and 2 for wrong usage.
Q_IMPORT_QML_PLUGIN(VelunorPlugin)

int main(int argc, char *argv[])
{
    // The on-screen keyboard's scenes: its input method is chosen when the application starts.
    if (argc > 1 && QByteArray(argv[1]).startsWith("clavier-"))
        qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Scene *scene = args.size() == 3 ? SceneRegistry::find(args[1]) : nullptr;
    if (!scene) {
        std::fprintf(stderr, "usage: velunor-shots <scene> <out.png>; scenes: %s\n",
            qPrintable(SceneRegistry::names().join(QLatin1Char(' '))));
        return 2;
    }
    ServerProcess server(scene->serverArguments);
    if (!server.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    Settings settings = Settings::fromBuild();
    settings.serviceUrl = server.serviceUrl();
    LocalMediaServer media;
    if (scene->media) {
        if (!media.start(server.serviceUrl().authority())) {
            std::fprintf(stderr, "the media server did not start\n");
            return 1;
        }
        settings.mediaHost = media.host();
        Environment::instance().installMedia(std::make_shared<RtmpMediaFactory>(CameraChoice {
            CameraChoice::Synthetic, { .size = { 640, 480 }, .mark = QColor(255, 128, 0) } }));
    }
    Environment::instance().install(std::make_shared<HttpTransport>(settings.serviceUrl),
        std::make_shared<QtScheduler>(), settings);

    QQuickStyle::setStyle(QStringLiteral("Material"));
    language::useFrench(app);
    fonts::registerEmbedded();
    velunor shell;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Velunor/app/Main.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    shell.start();
    shell.initialisation(window);
    if (!scene->window.isEmpty())
        window->resize(scene->window);
    SceneContext context { server.serviceUrl(), settings.mediaHost, server.dataPath() };
    if (scene->prepare)
        scene->prepare(context);

    QTimer::singleShot(scene->settleMs, &app, [&] {
        // exit(), not quit(): quit() would first ask the window to close, which the shell
        // answers with its exit sequence.
        QCoreApplication::exit(window->grabWindow().save(args[2]) ? 0 : 1);
    });
    const int code = QGuiApplication::exec();
    ScreenStack::instance().reset();
    Environment::instance().release();
    return code;
}
