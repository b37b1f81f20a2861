import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// One open pop-up. Its C++ side decides the texts, the buttons' events and the placement.
Popup {
    id: popup

    required property Alert alert
    property real targetY: 0
    // What had the keys when this pop-up opened: they go back to it when the pop-up closes.
    property Item focusBefore: null
    readonly property bool alertOpen: alert ? alert.open : false

    modal: true
    focus: true // while it is open, the keys are the pop-up's
    closePolicy: Popup.NoAutoClose
    width: alert.width
    padding: 16
    visible: false

    Component.onCompleted: Qt.callLater(popup.place)

    function place() {
        // Closed before its first frame (answered at once, or its owner gone): nothing to show.
        if (!popup.alertOpen)
            return
        focusBefore = parent ? parent.Window.activeFocusItem : null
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

    // The alert closes before the host drops this view, so the keys can still be handed back.
    // A later pop-up that has them keeps them; a control gone or hidden with its screen leaves
    // them to the screen now shown.
    onAlertOpenChanged: {
        if (alertOpen || !activeFocus)
            return
        if (focusBefore && focusBefore.visible)
            focusBefore.forceActiveFocus(Qt.PopupFocusReason)
        else if (parent)
            parent.forceActiveFocus(Qt.PopupFocusReason)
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
            textFormat: Text.PlainText
            font.family: "RobotoBold"
            font.pixelSize: 18
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Label {
            text: popup.alert.shownMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap // at blanks; anywhere only for a word longer than a line
            Layout.fillWidth: true
            Accessible.name: popup.alert.message
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                visible: !popup.alert.ok_bool
                text: popup.alert.captionOui
                font.capitalization: Font.MixedCase // the captions as written
                Accessible.name: text
                onClicked: popup.alert.pressYes()
            }
            Button {
                visible: !popup.alert.ok_bool
                text: popup.alert.captionNon
                font.capitalization: Font.MixedCase
                Accessible.name: text
                onClicked: popup.alert.pressNo()
            }
            Button {
                visible: popup.alert.ok_bool
                text: popup.alert.captionOk
                font.capitalization: Font.MixedCase
                Accessible.name: text
                onClicked: popup.alert.pressOk()
            }
        }
    }
}
