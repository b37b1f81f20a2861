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

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: form
            x: 16
            y: 16
            width: Math.min(page.width - 32, 560)
            spacing: 6

            ProfileField {
                label: "Pseudo"
                text: screen.inputpseudo
                onEdited: (value) => screen.inputpseudo = value
            }
            ProfileField {
                label: "Mail"
                hints: Qt.ImhEmailCharactersOnly
                text: screen.inputmail
                onEdited: (value) => screen.inputmail = value
            }
            ProfileField {
                label: "Profession"
                text: screen.inputprofession
                onEdited: (value) => screen.inputprofession = value
            }
            ProfileField {
                label: "Ville"
                text: screen.inputville
                onEdited: (value) => screen.inputville = value
            }
            ProfileField {
                label: "Code postal"
                hints: Qt.ImhDigitsOnly
                text: screen.inputcodepostal
                onEdited: (value) => screen.inputcodepostal = value
            }
            ProfileField {
                label: "Téléphone"
                hints: Qt.ImhDialableCharactersOnly
                text: screen.inputtelephone
                onEdited: (value) => screen.inputtelephone = value
            }

            Label {
                text: "Description"
                font.pixelSize: 13
                opacity: 0.7
            }
            TextArea {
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
    }

    V.FileChooserHost {
        request: screen.fileChooser
    }

    // An entry with its label above it.
    component ProfileField: ColumnLayout {
        property alias label: caption.text
        property alias text: field.text
        property int hints: Qt.ImhNoPredictiveText
        signal edited(string value)
        Layout.fillWidth: true
        spacing: 0
        Label {
            id: caption
            font.pixelSize: 13
            opacity: 0.7
        }
        TextField {
            id: field
            Layout.fillWidth: true
            inputMethodHints: parent.hints
            Accessible.name: caption.text
            onTextEdited: parent.edited(text)
        }
    }
}
