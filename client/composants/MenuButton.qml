import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A tile of the main menu's grid: the buttons share the row's width and the same height.
Button {
    Layout.fillWidth: true
    Layout.preferredHeight: 72
    Layout.preferredWidth: 1
    font.pixelSize: 15
    Accessible.name: text
    // Qt 6.4 buttons ignore a screen reader's press unless they handle it themselves.
    Accessible.onPressAction: clicked()
}
