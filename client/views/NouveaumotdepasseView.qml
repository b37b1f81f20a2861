import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The forgotten password, second step: the code received and the new password typed twice.
Page {
    id: page
    title: "Nouveau mot de passe"
    Nouveaumotdepasse { id: screen }

    header: TitleBar {
        titre: page.title
        backName: "Demander un nouveau code"
        onBack: screen.nouveaucode()
    }

    KeyboardForm {
        anchors.fill: parent
        margins: 24
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "Si un compte correspond à «\u00a0" + screen.identifiant + "\u00a0», un code à six chiffres vient d'être envoyé à son adresse e-mail."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            Accessible.name: text
        }
        LabelledField {
            label: "Code reçu par e-mail"
            next: nouveau
            numeric: true
            text: screen.code
            onEdited: (value) => screen.code = value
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
            onSubmitted: if (!screen.busy) screen.valider()
        }
        Button {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Changer mon mot de passe"
            highlighted: true
            enabled: !screen.busy
            Accessible.name: text
            onClicked: screen.valider()
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: screen.busy
            visible: running
            Accessible.name: "Changement du mot de passe en cours"
        }
        Button {
            Layout.fillWidth: true
            flat: true
            text: "Je n'ai pas reçu de code : en demander un nouveau"
            Accessible.name: text
            onClicked: screen.nouveaucode()
        }
    }
}
