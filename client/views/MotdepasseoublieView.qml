import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The forgotten password, first step: the pseudonym or e-mail address the code goes to.
Page {
    id: page
    title: "Mot de passe oublié"
    Motdepasseoublie { id: screen }

    header: TitleBar {
        titre: page.title
        backName: "Retour à la connexion"
        onBack: screen.retour()
    }

    KeyboardForm {
        anchors.fill: parent
        margins: 24
        spacing: 8

        Label {
            Layout.fillWidth: true
            text: "Indiquez votre pseudo ou l'adresse e-mail de votre compte\u00a0: nous y enverrons un code à six chiffres pour choisir un nouveau mot de passe."
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            Accessible.name: text
        }
        LabelledField {
            label: "Pseudo ou adresse e-mail"
            text: screen.identifiant
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onEdited: (value) => screen.identifiant = value
            enterKey: Qt.EnterKeySend
            onSubmitted: if (!screen.busy) screen.envoyer()
        }
        Button {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Recevoir un code"
            highlighted: true
            enabled: !screen.busy
            Accessible.name: text
            onClicked: screen.envoyer()
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: screen.busy
            visible: running
            Accessible.name: "Envoi du code en cours"
        }
    }
}
