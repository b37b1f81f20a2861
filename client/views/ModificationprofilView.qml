import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor as V

// The profile editor: texts, the twelve lists, the photo upload and the save.
Page {
    id: page
    title: "Modifier mon profil"
    V.Modificationprofil { id: screen }

    header: V.TitleBar {
        titre: page.title
        backName: "Retour à mon profil"
        onBack: screen.retour()
    }

    V.KeyboardForm {
        anchors.fill: parent
        maxWidth: 560
        spacing: 6

        V.LabelledField {
            label: "Pseudo"
            next: mail
            text: screen.inputpseudo
            onEdited: (value) => screen.inputpseudo = value
        }
        V.LabelledField {
            id: mail
            label: "Mail"
            next: profession
            inputMethodHints: Qt.ImhEmailCharactersOnly
            text: screen.inputmail
            onEdited: (value) => screen.inputmail = value
        }
        V.LabelledField {
            id: profession
            label: "Profession"
            next: ville
            text: screen.inputprofession
            onEdited: (value) => screen.inputprofession = value
        }
        V.LabelledField {
            id: ville
            label: "Ville"
            next: codepostal
            text: screen.inputville
            onEdited: (value) => screen.inputville = value
        }
        V.LabelledField {
            id: codepostal
            label: "Code postal"
            next: telephone
            inputMethodHints: Qt.ImhDigitsOnly
            text: screen.inputcodepostal
            onEdited: (value) => screen.inputcodepostal = value
        }
        V.LabelledField {
            id: telephone
            label: "Téléphone"
            next: description
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: screen.inputtelephone
            onEdited: (value) => screen.inputtelephone = value
        }

        Label {
            text: "Description"
            font.pixelSize: 13
            opacity: 0.7
        }
        TextArea {
            id: description
            Layout.fillWidth: true
            Layout.minimumHeight: 96
            text: screen.inputdescription
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
            Accessible.name: "Description"
            onTextChanged: if (text !== screen.inputdescription) screen.inputdescription = text
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            columns: page.width > 520 ? 3 : 2
            columnSpacing: 8
            rowSpacing: 4
            Repeater {
                model: screen.listes
                delegate: V.ChoiceBox {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    label: modelData.titre
                    model: modelData.lignes
                    // Nothing is chosen until the member changes the selection.
                    currentIndex: -1
                    displayText: currentIndex < 0 ? modelData.titre : currentText
                    onActivated: (row) => screen.choisir(index, row)
                }
            }
        }

        Button {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: "Ajouter une photo"
            enabled: !screen.envoiPhoto
            Accessible.name: text
            onClicked: screen.choisirPhoto()
        }
        Button {
            Layout.fillWidth: true
            text: "Valider les modifications"
            highlighted: true
            font.family: "RobotoBold"
            Accessible.name: text
            onClicked: screen.envoimodif()
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: screen.busy || screen.envoiPhoto
            visible: running
            Accessible.name: screen.envoiPhoto ? "Envoi de la photo" : "Vérification en cours"
        }
    }

    V.FileChooserHost {
        request: screen.fileChooser
    }
}
