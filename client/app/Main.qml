import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velunor

// The shell's window: the live screen, and every open pop-up above it.
ApplicationWindow {
    id: root

    width: 480
    height: 800
    visible: true
    title: "Velunor"
    font.family: "RobotoRegular"
    Material.theme: Material.Light
    Material.accent: Material.Pink
    Material.primary: Material.Pink

    // Only the top screen lives: replace() destroys the covered one.
    StackView {
        id: stack
        anchors.fill: parent
    }

    Connections {
        target: ScreenStack
        function onNavigated(view, data, forward) {
            stack.replace(view, {}, forward ? StackView.PushTransition : StackView.PopTransition)
        }
    }

    // The device's back key: Escape and the mouse's back button on the desktop.
    Shortcut {
        sequences: ["Esc", "Back"]
        onActivated: ScreenStack.back()
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: ScreenStack.back()
    }

    Instantiator {
        model: AlertHost
        delegate: AlertView { }
        onObjectAdded: (index, object) => object.parent = root.contentItem
    }
}
