import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velunor

// Sign-in: the form vgrouplogin; a refusal (vgrouppseudoinvalid) adds the notice row.
Page {
    id: page
    title: screen.titre
    Pagelogin { id: screen }

    header: TitleBar {
        titre: screen.titre
        backVisible: false
    }

    KeyboardForm {
        id: vgrouplogin
        anchors.fill: parent
        margins: 24
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "Connectez-vous avec votre pseudo et votre mot de passe"
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            Accessible.name: text
        }
        LabelledField {
            id: pseudo
            label: "Pseudo"
            next: passe
            text: screen.pseudo
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onEdited: (value) => screen.pseudo = value
        }
        LabelledField {
            id: passe
            label: "Mot de passe"
            echoMode: TextInput.Password
            text: screen.passe
            onEdited: (value) => screen.passe = value
            onSubmitted: screen.validation()
        }
        // The row that the refused state inserts among the form's rows.
        Label {
            id: refus
            objectName: "vgrouppseudoinvalid"
            Layout.fillWidth: true
            visible: screen.state === "vgrouppseudoinvalid"
            text: screen.avis
            wrapMode: Text.WordWrap
            color: Material.color(Material.Red)
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Button {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Se connecter"
            highlighted: true
            font.family: "RobotoBold"
            Accessible.name: text
            onClicked: screen.validation()
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: screen.busy
            visible: running
            Accessible.name: "Connexion en cours"
        }
        Button {
            Layout.fillWidth: true
            flat: true
            text: "Mot de passe oublié ?"
            Accessible.name: text
            onClicked: screen.motdepasseoublie()
        }
        Button {
            Layout.fillWidth: true
            flat: true
            text: "Pas encore inscrit ? Créer un compte"
            Accessible.name: text
            onClicked: screen.pagedelog()
        }
    }
}
