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

    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: screen.titre
            font.family: "RobotoBold"
            font.pixelSize: 20
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    ColumnLayout {
        id: vgrouplogin
        x: (page.width - width) / 2
        y: 24
        width: Math.min(page.width - 32, 480)
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "Connectez-vous avec votre pseudo et votre mot de passe"
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            Accessible.name: text
        }
        Label {
            Layout.topMargin: 4
            Layout.bottomMargin: -6
            text: "Pseudo"
            font.pixelSize: 13
            opacity: 0.7
        }
        TextField {
            Layout.fillWidth: true
            placeholderText: "Pseudo"
            text: screen.pseudo
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: "Pseudo"
            onTextEdited: screen.pseudo = text
        }
        Label {
            Layout.topMargin: 4
            Layout.bottomMargin: -6
            text: "Mot de passe"
            font.pixelSize: 13
            opacity: 0.7
        }
        TextField {
            Layout.fillWidth: true
            placeholderText: "Mot de passe"
            echoMode: TextInput.Password
            text: screen.passe
            Accessible.name: "Mot de passe"
            onTextEdited: screen.passe = text
            onAccepted: screen.validation()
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
            text: "Pas encore inscrit ? Créer un compte"
            Accessible.name: text
            onClicked: screen.pagedelog()
        }
    }
}
