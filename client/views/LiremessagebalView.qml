import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Reading one mail: its text as plain text, the sender's picture, three buttons, and the
// safety actions for the sender.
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
            ActionButton {
                Layout.fillWidth: true
                text: "Retour"
                font.capitalization: Font.MixedCase
                Accessible.name: "Retour à la boite aux lettres"
                onClicked: screen.retour()
            }
            ActionButton {
                Layout.fillWidth: true
                text: "Supprimer"
                font.capitalization: Font.MixedCase
                Accessible.name: "Supprimer le message"
                onClicked: screen.supprimer()
            }
            ActionButton {
                Layout.fillWidth: true
                text: "Répondre"
                highlighted: true
                font.capitalization: Font.MixedCase
                Accessible.name: "Répondre au message"
                onClicked: screen.repondre()
            }
        }
        SafetyActions {
            objectName: "securite"
            Layout.fillWidth: true
            pseudo: screen.pseudo
            motifs: screen.motifs
            busy: screen.busy
            onBloquer: screen.bloquer()
            onSignaler: (motif, texte) => screen.signaler(motif, texte)
        }
    }
}
