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

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: form
            x: 16
            y: 16
            width: Math.min(page.width - 32, 480)
            spacing: 6

            Label {
                Layout.fillWidth: true
                text: "Créez votre compte en quelques secondes"
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                Accessible.name: text
            }
            LabelledField {
                label: "Pseudo"
                text: screen.pseudo
                onEdited: (value) => screen.pseudo = value
            }
            LabelledField {
                label: "Mot de passe"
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
                label: "Année de naissance"
                hint: "par exemple 1991"
                numeric: true
                text: screen.annee
                onEdited: (value) => screen.annee = value
            }
            LabelledField {
                label: "Code postal"
                numeric: true
                text: screen.codepostal
                onEdited: (value) => screen.codepostal = value
            }
            LabelledField {
                label: "Ville"
                text: screen.ville
                onEdited: (value) => screen.ville = value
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
}
