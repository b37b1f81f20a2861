import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows the registration screen's title only.
Page {
    title: "inscription"
    Inscription { }
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "Inscription"
            font.family: "RobotoBold"
            font.pixelSize: 20
        }
    }
    Label {
        anchors.centerIn: parent
        text: "Bienvenue"
        font.pixelSize: 18
        Accessible.name: "Bienvenue"
    }
}
