import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The account screen: the member's own details and the way back to the menu.
Page {
    id: page
    title: "Votre Compte"
    Compte { id: screen }

    header: TitleBar {
        titre: page.title
        backVisible: false
    }

    ColumnLayout {
        x: 16
        y: 16
        width: Math.min(page.width - 32, 480)
        spacing: 12

        Detail { label: "Pseudo"; value: Sessionpseudo.pseudo }
        Detail { label: "Adresse e-mail"; value: Sessionpseudo.mail }
        Detail {
            label: "Inscrit depuis le"
            // The record gives the date as yyyy-MM-dd; shown the French way.
            readonly property date day: Date.fromLocaleString(Qt.locale("C"), Sessionpseudo.inscription, "yyyy-MM-dd")
            value: isNaN(day.getTime()) ? Sessionpseudo.inscription : Qt.formatDate(day, "dd/MM/yyyy")
        }
        Label {
            Layout.topMargin: 12
            text: "Membres bloqués"
            font.family: "RobotoBold"
            font.pixelSize: 15
            Accessible.name: text
        }
        Label {
            visible: screen.bloques.length === 0
            text: "Vous n'avez bloqué personne."
            opacity: 0.7
            Accessible.name: text
        }
        Repeater {
            model: screen.bloques
            // The rows reach the screen through the property given here, outside them.
            onItemAdded: (index, item) => item.logique = screen
            delegate: RowLayout {
                id: ligne
                required property string modelData
                property Compte logique: null
                Layout.fillWidth: true
                Accessible.role: Accessible.ListItem
                Accessible.name: "Membre bloqué : " + modelData
                Label {
                    Layout.fillWidth: true
                    text: ligne.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: 16
                }
                Button {
                    objectName: "debloquer_" + ligne.modelData
                    text: "Débloquer"
                    Accessible.name: "Débloquer " + ligne.modelData
                    Accessible.onPressAction: clicked()
                    onClicked: if (ligne.logique) ligne.logique.debloquer(ligne.modelData)
                }
            }
        }
        Button {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: "Retour au menu"
            Accessible.name: text
            onClicked: screen.retouraumenu()
        }
    }

    component Detail: ColumnLayout {
        property string label
        property string value
        Layout.fillWidth: true
        spacing: 0
        Accessible.role: Accessible.StaticText
        Accessible.name: label + " : " + (value !== "" ? value : "non renseigné")
        Label { text: parent.label; font.pixelSize: 13; opacity: 0.7 }
        Label {
            Layout.fillWidth: true
            text: parent.value !== "" ? parent.value : "non renseigné"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 16
        }
    }
}
