import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Registration: the entries, the two pairs of choices, validation and the way to sign in.
Page {
    id: page
    title: "inscription"
    Inscription { id: screen }

    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "Inscription"
            font.family: "RobotoBold"
            font.pixelSize: 20
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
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
            SigninField {
                label: "Pseudo"
                text: screen.pseudo
                onEdited: (value) => screen.pseudo = value
            }
            SigninField {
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
            SigninField {
                label: "Année de naissance"
                hint: "par exemple 1991"
                numeric: true
                text: screen.annee
                onEdited: (value) => screen.annee = value
            }
            SigninField {
                label: "Code postal"
                numeric: true
                text: screen.codepostal
                onEdited: (value) => screen.codepostal = value
            }
            SigninField {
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

    // An entry with its French label above it.
    component SigninField: ColumnLayout {
        property alias label: caption.text
        property alias text: field.text
        property alias echoMode: field.echoMode
        property string hint: ""
        property bool numeric: false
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
            placeholderText: parent.hint
            inputMethodHints: parent.numeric ? Qt.ImhDigitsOnly : Qt.ImhNoPredictiveText
            Accessible.name: caption.text
            onTextEdited: parent.edited(text)
        }
    }

    // A pair of choices, man or woman, that can change but never be cleared.
    component ChoicePair: ColumnLayout {
        id: pair
        property alias label: caption.text
        property string code
        signal first()
        signal second()
        Layout.fillWidth: true
        Layout.topMargin: 6
        spacing: 0
        Label {
            id: caption
            font.pixelSize: 13
            opacity: 0.7
        }
        RowLayout {
            RadioButton {
                text: "Un homme"
                checked: pair.code === "1"
                Accessible.name: pair.label + " : un homme"
                onClicked: pair.first()
            }
            RadioButton {
                text: "Une femme"
                checked: pair.code === "2"
                Accessible.name: pair.label + " : une femme"
                onClicked: pair.second()
            }
        }
    }
}
