import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Reading one mail: its text as plain text, the sender's picture, and three buttons.
Page {
    title: "Message de " + screen.pseudo
    Liremessagebal { id: screen }

    header: LiveTitleBar {
        titre: "Message de " + screen.pseudo
        backVisible: false
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Image {
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            source: screen.img
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "Photo de " + screen.pseudo
        }
        ScrollView {
            id: defile
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "message"
                width: defile.availableWidth
                text: screen.message
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.pixelSize: 16
                Accessible.name: "Message : " + text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                Layout.fillWidth: true
                text: "Retour"
                font.capitalization: Font.MixedCase
                Accessible.name: "Retour à la boite aux lettres"
                onClicked: screen.retour()
            }
            Button {
                Layout.fillWidth: true
                text: "Supprimer"
                font.capitalization: Font.MixedCase
                Accessible.name: "Supprimer le message"
                onClicked: screen.supprimer()
            }
            Button {
                Layout.fillWidth: true
                text: "Répondre"
                highlighted: true
                font.capitalization: Font.MixedCase
                Accessible.name: "Répondre au message"
                onClicked: screen.repondre()
            }
        }
    }
}
