import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Chat"
    Chatroom2 { }
    header: TitleBar {
        titre: "Chat"
        backVisible: false
    }
}
