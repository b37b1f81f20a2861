import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// One open pop-up. Its C++ side decides the texts, the buttons' events and the placement.
Popup {
    id: popup

    required property Alert alert
    property real targetY: 0

    modal: true
    closePolicy: Popup.NoAutoClose
    width: alert.width
    padding: 16
    visible: false

    Component.onCompleted: Qt.callLater(popup.place)

    function place() {
        const p = alert.onOpen(parent ? parent.Window.window : null, width, implicitHeight)
        if (p.x !== undefined) {
            x = p.x
            targetY = p.y
        }
        if (p.startY !== undefined) {
            y = p.startY
            open()
            slide.start()
        } else {
            y = targetY
            open()
        }
    }

    NumberAnimation {
        id: slide
        target: popup
        property: "y"
        to: popup.targetY
        duration: 800
        easing.type: Easing.OutQuart
    }

    contentItem: ColumnLayout {
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.alert.titre
        Label {
            text: popup.alert.titre
            font.family: "RobotoBold"
            font.pixelSize: 18
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Label {
            text: popup.alert.message
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.name: popup.alert.message
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                visible: !popup.alert.ok_bool
                text: popup.alert.captionOui
                font.capitalization: Font.MixedCase // the captions as written
                Accessible.name: "Oui"
                onClicked: popup.alert.pressYes()
            }
            Button {
                visible: !popup.alert.ok_bool
                text: popup.alert.captionNon
                font.capitalization: Font.MixedCase
                Accessible.name: "Non"
                onClicked: popup.alert.pressNo()
            }
            Button {
                visible: popup.alert.ok_bool
                text: popup.alert.captionOk
                font.capitalization: Font.MixedCase
                Accessible.name: "D'accord"
                onClicked: popup.alert.pressOk()
            }
        }
    }
}
