import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The form of the three mail screens: the recipient, the text area, send and back. The text
// area takes the height the on-screen keyboard leaves.
KeyboardForm {
    id: form

    property string destinataire
    property alias text: area.text
    property bool busy: false
    signal envoyer(string text)
    signal retour()

    function prendreFocus() { area.forceActiveFocus() }

    spacing: 12
    maxWidth: width

    MemberText {
        Layout.fillWidth: true
        text: "À " + form.destinataire
        font.pixelSize: 15
        Accessible.name: "Destinataire " + form.destinataire
    }
    ScrollView {
        id: defile
        Layout.fillWidth: true
        Layout.fillHeight: true
        TextArea {
            id: area
            objectName: "area"
            wrapMode: TextArea.WrapAtWordBoundaryOrAnywhere
            placeholderText: "Votre message"
            textFormat: TextEdit.PlainText
            Accessible.name: "Votre message"
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        ActionButton {
            Layout.fillWidth: true
            text: "Retour"
            font.capitalization: Font.MixedCase
            Accessible.name: "Retour"
            onClicked: form.retour()
        }
        ActionButton {
            Layout.fillWidth: true
            text: "Envoyer"
            highlighted: true
            font.capitalization: Font.MixedCase
            Accessible.name: "Envoyer le message"
            onClicked: form.envoyer(area.text)
            BusyIndicator {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height * 0.6
                width: height
                running: form.busy
                visible: running
                Accessible.name: "Envoi en cours"
            }
        }
    }
}
