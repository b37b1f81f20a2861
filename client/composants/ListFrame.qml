import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// A list of records with its states: a busy indicator until the first answer, the empty text
// once an answer has no row, and a notice while the latest answer is a failure. Pulling the list
// down past its top, or the notice's button, asks for the list again (refresh()).
ListView {
    id: frame

    required property RecordListModel records
    property string emptyText
    property string busyName: "Chargement de la liste"
    /// How far the list must be pulled down past its top to ask again.
    property real pullDistance: 72
    signal refresh()

    // From a pull until the next answer, rows or failure.
    property bool refreshing: false
    readonly property bool noticeShown: records.failed && !refreshing
    // Only a touch screen is pulled; elsewhere the notice names its button.
    readonly property bool touch: Qt.platform.os === "android" || Qt.platform.os === "ios"

    function askAgain() {
        refreshing = true
        refresh()
    }

    model: records
    clip: true
    boundsBehavior: Flickable.DragOverBounds
    ScrollIndicator.vertical: ScrollIndicator { }
    PullToRefresh {
        view: frame
        distance: frame.pullDistance
        onPulled: frame.askAgain()
    }

    Component.onCompleted: records.answered.connect(() => frame.refreshing = false)

    ShownRows { view: frame }

    // The rows a failed answer leaves are the list's last content: the notice is a line above
    // them, never over them, and a list at its top scrolls up to show it.
    header: noticeShown ? notice : null
    onHeaderItemChanged: if (headerItem && (count === 0 || atYBeginning || indexAt(0, contentY) <= 0))
                             positionViewAtBeginning()

    Component {
        id: notice
        Pane {
            id: line
            // The frame that made this header: a component made by the view cannot name it, and
            // the attached type knows none of the frame's own members.
            readonly property var view: ListView.view
            objectName: "echec"
            width: view ? view.width : implicitWidth
            padding: 8
            background: Rectangle {
                color: "#fff3e0"
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: "#ffb74d"
                }
            }
            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: line.view && line.view.touch
                          ? "Le service ne répond pas pour le moment. Tirez la liste vers le bas pour réessayer."
                          : "Le service ne répond pas pour le moment. Cliquez sur «\u00a0Réessayer\u00a0» pour recharger la liste."
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                ActionButton {
                    text: "Réessayer"
                    flat: true
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    // Qt 6.4 buttons ignore a screen reader's press unless they handle it themselves.
                    onClicked: line.view.askAgain()
                }
            }
        }
    }

    // The other states are drawn over the list's viewport, not inside its moving content.
    BusyIndicator {
        parent: frame
        anchors.horizontalCenter: parent.horizontalCenter
        y: frame.records.count > 0 ? 8 : (frame.height - height) / 2
        running: !frame.records.loaded || frame.refreshing
        visible: running
        Accessible.name: frame.busyName
    }
    Label {
        objectName: "vide"
        parent: frame
        anchors.centerIn: parent
        width: parent.width - 48
        visible: frame.records.loaded && !frame.records.failed && frame.records.count === 0
                 && !frame.refreshing
        text: frame.emptyText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 16
        opacity: 0.7
        Accessible.name: text
    }
}
