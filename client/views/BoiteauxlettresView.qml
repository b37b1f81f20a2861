import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Boîte aux lettres"
    Boiteauxlettres { }
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "Boîte aux lettres"
            font.family: "RobotoBold"
            font.pixelSize: 20
            Accessible.name: text
        }
    }
}
