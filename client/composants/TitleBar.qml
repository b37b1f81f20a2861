import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A screen's action bar: the back control (unless backVisible is false), the title, which may
// carry a member's name and takes up to two lines, and the screen's own tool buttons (actions).
ToolBar {
    id: bar

    property string titre
    property bool backVisible: true
    // What a screen reader says for the back control, where it tells more than "Retour".
    property string backName: "Retour"
    property alias actions: trailing.data
    signal back()

    RowLayout {
        anchors.fill: parent
        spacing: 4
        ToolButton {
            visible: bar.backVisible
            // The arrow is in no embedded face: laying it out loads another (DejaVu Sans), which
            // a screen without a back control (the first one, the lobby) does not need.
            text: bar.backVisible ? "\u2190" : ""
            font.pixelSize: 22
            Accessible.name: bar.backName
            Accessible.onPressAction: clicked() // Qt 6.4 buttons ignore a screen reader's press
            onClicked: bar.back()
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: bar.backVisible ? 0 : 16
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            text: bar.titre
            textFormat: Text.PlainText
            elide: Label.ElideRight
            wrapMode: Label.Wrap
            maximumLineCount: 2
            font.family: "RobotoBold"
            font.pixelSize: 18
            Accessible.role: Accessible.Heading
            Accessible.name: bar.titre
        }
        RowLayout {
            id: trailing
            spacing: 0
        }
    }
}
