import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Reading one mail: its text as plain text, the sender's picture, and three buttons.
Page {
    title: "Message de " + screen.pseudo
    Liremessagebal { id: screen }

    header: TitleBar {
        titre: "Message de " + screen.pseudo
        backVisible: false
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        MemberPhoto {
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            source: screen.img
            membre: screen.pseudo
        }
        ScrollView {
            id: defile
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Only up and down: a long line wraps to the view's width.
            contentWidth: availableWidth
            MemberText {
                objectName: "message"
                width: defile.availableWidth
                text: screen.message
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
                Accessible.onPressAction: clicked() // Qt 6.4 buttons ignore a screen reader's press
                onClicked: screen.retour()
            }
            Button {
                Layout.fillWidth: true
                text: "Supprimer"
                font.capitalization: Font.MixedCase
                Accessible.name: "Supprimer le message"
                Accessible.onPressAction: clicked() // Qt 6.4 buttons ignore a screen reader's press
                onClicked: screen.supprimer()
            }
            Button {
                Layout.fillWidth: true
                text: "Répondre"
                highlighted: true
                font.capitalization: Font.MixedCase
                Accessible.name: "Répondre au message"
                Accessible.onPressAction: clicked() // Qt 6.4 buttons ignore a screen reader's press
                onClicked: screen.repondre()
            }
        }
    }
}
