import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A tile of the main menu's grid: the buttons share the row's width and the same height.
ActionButton {
    Layout.fillWidth: true
    Layout.preferredHeight: 72
    Layout.preferredWidth: 1
    font.pixelSize: 15
    Accessible.name: text
}
