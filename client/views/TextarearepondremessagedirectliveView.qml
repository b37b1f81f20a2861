import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Answering a live message.
Page {
    title: "textarearepondremessagedirectlive"
    Textarearepondremessagedirectlive { id: screen }
    Component.onCompleted: {
        area.text = screen.brouillon // the text of an answer that could not leave, handed back
        area.forceActiveFocus()
    }

    header: TitleBar {
        titre: "Répondre à " + screen.auteur
        onBack: screen.retour()
    }

    KeyboardForm {
        anchors.fill: parent
        maxWidth: width
        spacing: 12

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                id: area
                objectName: "area"
                wrapMode: TextArea.Wrap
                placeholderText: "Votre réponse"
                textFormat: TextEdit.PlainText
                Accessible.name: "Votre réponse"
            }
        }
        Button {
            font.capitalization: Font.MixedCase
            Layout.fillWidth: true
            text: "Envoyer"
            highlighted: true
            Accessible.name: "Envoyer la réponse"
            onClicked: screen.envoyermessage(area.text)
        }
    }
}
