import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Mon profil"
    Monprofil { }
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "Mon profil"
            font.family: "RobotoBold"
            font.pixelSize: 20
            Accessible.name: text
        }
    }
}
