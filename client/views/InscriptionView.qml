import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Registration: the entries, the two pairs of choices, validation and the way to sign in.
Page {
    id: page
    title: "inscription"
    Inscription { id: screen }

    header: TitleBar {
        titre: "Inscription"
        backVisible: false
    }

    KeyboardForm {
        anchors.fill: parent
        spacing: 6

        Label {
            Layout.fillWidth: true
            text: "Créez votre compte en quelques secondes"
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            Accessible.name: text
        }
        LabelledField {
            id: pseudo
            label: "Pseudo"
            next: passe
            text: screen.pseudo
            onEdited: (value) => screen.pseudo = value
        }
        LabelledField {
            id: passe
            label: "Mot de passe"
            next: annee
            echoMode: TextInput.Password
            text: screen.passe
            onEdited: (value) => screen.passe = value
        }
        ChoicePair {
            label: "Vous êtes"
            code: screen.quivousetes
            onFirst: screen.vouseteshommes()
            onSecond: screen.vousetesfemmes()
        }
        ChoicePair {
            label: "Vous recherchez"
            code: screen.quivousrecherchez
            onFirst: screen.vousrecherchezhommes()
            onSecond: screen.vousrecherchezfemmes()
        }
        LabelledField {
            id: annee
            label: "Année de naissance"
            next: codepostal
            hint: "par exemple 1991"
            numeric: true
            text: screen.annee
            onEdited: (value) => screen.annee = value
        }
        LabelledField {
            id: codepostal
            label: "Code postal"
            next: ville
            numeric: true
            text: screen.codepostal
            onEdited: (value) => screen.codepostal = value
        }
        LabelledField {
            id: ville
            label: "Ville"
            text: screen.ville
            onEdited: (value) => screen.ville = value
            onSubmitted: screen.valider()
        }
        Button {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: "Valider mon inscription"
            highlighted: true
            font.family: "RobotoBold"
            Accessible.name: text
            onClicked: screen.valider()
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: screen.busy
            visible: running
            Accessible.name: "Inscription en cours"
        }
        Button {
            Layout.fillWidth: true
            flat: true
            text: "Déjà inscrit ? Se connecter"
            Accessible.name: text
            onClicked: screen.pagedelog()
        }
    }
}
