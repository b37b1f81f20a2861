import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Velunor

// The account screen: the member's own details, the care of his account, the members he
// blocks, and the way back to the menu.
Page {
    id: page
    title: "Votre Compte"
    Compte {
        id: screen
        onDestinationDemandee: saveDialog.open()
    }

    header: TitleBar {
        titre: page.title
        backName: "Retour au menu"
        onBack: screen.retouraumenu()
    }

    // What the screen waits for, always in sight whatever the scroll: the member sees that it
    // is at work.
    footer: Pane {
        objectName: "travail"
        visible: screen.busy
        Accessible.role: Accessible.StaticText
        Accessible.name: screen.travail
        RowLayout {
            anchors.fill: parent
            BusyIndicator { running: screen.busy; Layout.preferredHeight: 32; Layout.preferredWidth: 32 }
            Label { Layout.fillWidth: true; text: screen.travail; wrapMode: Text.WordWrap }
        }
    }

    KeyboardForm {
        anchors.fill: parent
        spacing: 12

        Detail { label: "Pseudo"; value: Sessionpseudo.pseudo }
        Detail { label: "Adresse e-mail"; value: Sessionpseudo.mail }
        Detail {
            label: "Inscrit depuis le"
            // The record gives the date as yyyy-MM-dd; shown the French way.
            readonly property date day: Date.fromLocaleString(Qt.locale("C"), Sessionpseudo.inscription, "yyyy-MM-dd")
            value: isNaN(day.getTime()) ? Sessionpseudo.inscription : Qt.formatDate(day, "dd/MM/yyyy")
        }

        Heading { text: "Changer de mot de passe" }
        LabelledField {
            label: "Mot de passe actuel"
            next: nouveau
            echoMode: TextInput.Password
            text: screen.ancien
            onEdited: (value) => screen.ancien = value
        }
        LabelledField {
            id: nouveau
            label: "Nouveau mot de passe"
            next: confirmation
            hint: "Lettres sans accent et chiffres"
            echoMode: TextInput.Password
            text: screen.nouveau
            onEdited: (value) => screen.nouveau = value
        }
        LabelledField {
            id: confirmation
            label: "Nouveau mot de passe, une seconde fois"
            echoMode: TextInput.Password
            text: screen.confirmation
            onEdited: (value) => screen.confirmation = value
            onSubmitted: if (!screen.busy) screen.changermotdepasse()
        }
        AccountButton { text: "Changer de mot de passe"; enabled: !screen.busy; onClicked: screen.changermotdepasse() }

        Heading { text: "Mes appareils" }
        AccountButton { text: "Se déconnecter de tous les appareils"; enabled: !screen.busy; onClicked: screen.deconnexionpartout() }

        Heading { text: "Mes données" }
        Note { text: "Un fichier ZIP avec votre profil, vos photos et vos messages." }
        AccountButton { text: "Télécharger mes données"; enabled: !screen.busy; onClicked: screen.exportdonnees() }

        Heading { text: "Supprimer mon compte" }
        Note { text: "La suppression est définitive\u00a0: votre profil, vos photos et vos messages seront effacés." }
        LabelledField {
            label: "Mot de passe, pour confirmer la suppression"
            echoMode: TextInput.Password
            text: screen.passeSuppression
            onEdited: (value) => screen.passeSuppression = value
            onSubmitted: if (!screen.busy) screen.supprimercompte()
        }
        AccountButton { text: "Supprimer mon compte"; enabled: !screen.busy; onClicked: screen.supprimercompte() }

        Heading { text: "Membres bloqués" }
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
                ActionButton {
                    objectName: "debloquer_" + ligne.modelData
                    text: "Débloquer"
                    font.capitalization: Font.MixedCase
                    Accessible.name: "Débloquer " + ligne.modelData
                    onClicked: if (ligne.logique) ligne.logique.debloquer(ligne.modelData)
                }
            }
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "exportFileDialog"
        title: "Enregistrer mes données"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Enregistrer"
        rejectLabel: "Annuler"
        nameFilters: ["ZIP (*.zip)"]
        currentFolder: screen.dossierExport
        selectedFile: screen.dossierExport + "/" + screen.nomExport
        onAccepted: screen.enregistrerdonnees(String(saveDialog.selectedFile))
    }

    component Heading: Label {
        Layout.topMargin: 12
        font.family: "RobotoBold"
        font.pixelSize: 15
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Note: Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        opacity: 0.7
        Accessible.name: text
    }
    component AccountButton: ActionButton {
        Layout.fillWidth: true
        font.capitalization: Font.MixedCase
        Accessible.name: text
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
