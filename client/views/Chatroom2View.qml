import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Chat"
    Chatroom2 { }
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "Chat"
            font.family: "RobotoBold"
            font.pixelSize: 20
            Accessible.name: text
        }
    }
}
