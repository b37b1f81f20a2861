// The reference the client's start is measured against: an empty Material window, started
// the way the client starts its own.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        ApplicationWindow {
            width: 480
            height: 800
            visible: true
            Material.theme: Material.Light
        })");
    return engine.rootObjects().isEmpty() ? 1 : QGuiApplication::exec();
}
