import QtQuick
import QtQuick.Controls

// Pulling a list down past its top by `distance` and letting go asks for it again (pulled());
// while it is pulled that far, a line over its top says to let go.
Label {
    id: hint

    required property Flickable view
    property real distance: 72
    signal pulled()

    readonly property bool armed: view.dragging && view.verticalOvershoot <= -distance

    parent: view
    anchors.horizontalCenter: parent.horizontalCenter
    y: 8
    z: 10
    visible: armed
    text: "Relâchez pour actualiser"
    font.pixelSize: 13
    opacity: 0.7
    Accessible.name: text

    Connections {
        target: hint.view
        function onDragEnded() {
            if (hint.view.verticalOvershoot <= -hint.distance)
                hint.pulled()
        }
    }
}
