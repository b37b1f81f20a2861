#include "app/environment.h"
#include "app/fonts.h"
#include "app/graphicswarmup.h"
#include "app/language.h"
#include "app/memorycache.h"
#include "app/screenstack.h"
#include "app/settings.h"
#include "app/steadycursor.h"
#include "app/velunor.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QWindow>

Q_IMPORT_QML_PLUGIN(VelunorPlugin)

int main(int argc, char *argv[])
{
    // Qt's device-independent pixels are the 160 dpi reference on phones and tablets; the
    // desktop follows the platform's own scaling.
    QGuiApplication app(argc, argv);
    graphicswarmup::start();
    Settings::readStartOptions(QGuiApplication::arguments());
    QGuiApplication::setApplicationName(QStringLiteral("velunor"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    language::useFrench(app);
    fonts::registerEmbedded();
    steadycursor::install();

    velunor shell;
    QObject::connect(&shell, &velunor::quitRequested, &app, &QCoreApplication::quit);
    CachingNetworkFactory pictures; // outlives the engine that uses it
    QQmlApplicationEngine engine;
    engine.setNetworkAccessManagerFactory(&pictures);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // not a default import path before 6.5
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Velunor/app/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    shell.start();
    shell.initialisation(qobject_cast<QWindow *>(engine.rootObjects().constFirst()));

    const int code = QGuiApplication::exec();
    ScreenStack::instance().reset();
    Environment::instance().release();
    return code;
}
