// The references the client's start is measured against: an empty Material window, or with
// --controls one that shows a title bar, a text, an entry, a choice and a button, started the
// way the client starts its own. The second tells what drawing any first screen costs.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const bool controls = QGuiApplication::arguments().contains(QStringLiteral("--controls"));
    QQmlApplicationEngine engine;
    engine.loadData(QByteArray(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        ApplicationWindow {
            width: 480
            height: 800
            visible: true
            Material.theme: Material.Light
        )")
        + (controls ? R"(
            header: ToolBar { Label { text: "Inscription" } }
            Column {
                Label { text: "Créez votre compte" }
                TextField { placeholderText: "Pseudo" }
                RadioButton { text: "Homme" }
                Button { text: "Valider" }
            })"
                    : "")
        + "}");
    return engine.rootObjects().isEmpty() ? 1 : QGuiApplication::exec();
}
