import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Coups de coeur"
    Coupdecoeur { }
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "Coups de coeur"
            font.family: "RobotoBold"
            font.pixelSize: 20
            Accessible.name: text
        }
    }
}
