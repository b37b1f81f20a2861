import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Profil du membre"
    Voirprofil { }
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "Profil du membre"
            font.family: "RobotoBold"
            font.pixelSize: 20
            Accessible.name: text
        }
    }
}
