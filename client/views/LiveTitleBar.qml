import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The action bar of the live screens: an optional back control and the screen's title.
ToolBar {
    id: bar

    property string titre
    property bool backVisible: true
    signal back()

    RowLayout {
        anchors.fill: parent
        spacing: 4
        ToolButton {
            visible: bar.backVisible
            text: "\u2190"
            font.pixelSize: 22
            Accessible.name: "Retour"
            onClicked: bar.back()
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: bar.backVisible ? 0 : 16
            text: bar.titre
            elide: Label.ElideRight
            wrapMode: Label.WordWrap
            maximumLineCount: 2
            font.family: "RobotoBold"
            font.pixelSize: 18
            Accessible.role: Accessible.Heading
            Accessible.name: bar.titre
        }
    }
}
