// The client as main.cpp starts it, signed in against a reference server of its own and
// left on the lobby: its resident memory at rest is what the bench reads.
#include "app/environment.h"
#include "app/fonts.h"
#include "app/graphicswarmup.h"
#include "app/httptransport.h"
#include "app/memorycache.h"
#include "app/ops/signin.h"
#include "app/screenstack.h"
#include "app/velunor.h"
#include "serverprocess.h"
#include "session/sessionpseudo.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QWindow>

#include <cstdio>

// The QML module is linked in statically, so its plugin must be named here, or the linker may drop
// it and its types.
Q_IMPORT_QML_PLUGIN(VelunorPlugin)

using namespace Qt::StringLiterals;

// Registers a member and opens a session from the decoded answer. It returns before the answer
// arrives, so both handlers run inside exec(). A failure ends the process through qFatal, which
// measure() in main.cpp then notices as a program no longer running.
static void signIn()
{
    const auto call = ops::insertioninscrits({ .pseudo = u"Banc"_s,
        .passe = u"secret1"_s,
        .genre = u"1"_s,
        .cherche = u"2"_s,
        .annee = u"1990"_s,
        .codepostal = u"35000"_s,
        .ville = u"Rennes"_s,
        .indice = 0,
        .nomregion = {} });
    Reply *reply = Environment::instance().transport().send(call.request);
    QObject::connect(reply, &Reply::finished, [decode = call.decode](const QByteArray &body) {
        const ops::Registration registered = decode(body);
        if (!registered.usable() || !sessionpseudo::instance().ouvrirSession(registered.record))
            qFatal("registration refused");
        ScreenStack::instance().open(u"login"_s);
        // measure() searches standard error for this exact text before its settling time begins,
        // so the two must change together.
        std::fprintf(stderr, "lobby open\n");
    });
    QObject::connect(reply, &Reply::failed, [] { qFatal("registration failed"); });
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    graphicswarmup::start();
    // The server starts before any window exists, so its start counts in the first-frame time.
    ServerProcess server({ u"--pwhash"_s, u"min"_s, u"--quiet"_s });
    if (!server.isRunning())
        qFatal("%s", qPrintable(server.error()));
    Settings settings = Settings::fromBuild();
    settings.serviceUrl = server.serviceUrl();
    // Must precede signIn(), which sends through the installed transport.
    Environment::instance().install(std::make_shared<HttpTransport>(settings.serviceUrl),
        std::make_shared<QtScheduler>(), settings);

    QGuiApplication::setApplicationName(u"velunor"_s);
    QQuickStyle::setStyle(u"Material"_s);
    fonts::registerEmbedded();
    velunor shell;
    // The engine does not own the factory; declared before it, the factory is destroyed after it.
    CachingNetworkFactory pictures;
    QQmlApplicationEngine engine;
    engine.setNetworkAccessManagerFactory(&pictures);
    engine.addImportPath(u"qrc:/qt/qml"_s);
    engine.load(QUrl(u"qrc:/qt/qml/Velunor/app/Main.qml"_s));
    if (engine.rootObjects().isEmpty())
        return 1;
    shell.start();
    shell.initialisation(qobject_cast<QWindow *>(engine.rootObjects().constFirst()));
    signIn();
    const int code = QGuiApplication::exec();
    // Runs while the engine, the server and the application still exist, since locals are
    // destroyed only after the return.
    ScreenStack::instance().reset();
    Environment::instance().release();
    return code;
}
