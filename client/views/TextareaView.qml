import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Composing a live message.
Page {
    title: "Votre message  ci-dessous"
    Textarea { id: screen }
    Component.onCompleted: {
        area.text = screen.brouillon // the text of a message that could not leave, handed back
        area.forceActiveFocus()
    }

    header: TitleBar {
        titre: "Votre message  ci-dessous"
        onBack: screen.retourlogin()
    }

    KeyboardForm {
        anchors.fill: parent
        maxWidth: width
        spacing: 12

        MemberText {
            Layout.fillWidth: true
            text: "À " + screen.pseudo
            font.pixelSize: 15
            Accessible.name: "Destinataire " + screen.pseudo
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                id: area
                objectName: "area"
                wrapMode: TextArea.Wrap
                placeholderText: "Votre message"
                textFormat: TextEdit.PlainText
                Accessible.name: "Votre message"
            }
        }
        Button {
            font.capitalization: Font.MixedCase
            Layout.fillWidth: true
            text: "Envoyer"
            highlighted: true
            Accessible.name: "Envoyer le message"
            onClicked: screen.envoimess(area.text)
        }
    }
}
