import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Another member's profile: the four photos, the crush button and the eighteen values, each
// beside its caption; the sex label ("Il a", "Elle a") is the caption of the age.
Page {
    id: page
    title: "Profil de " + screen.pseudo
    Voirprofil { id: screen }

    header: TitleBar {
        titre: "Profil de " + screen.pseudo
        onBack: screen.retourpageprecedente()
    }

    Flickable {
        objectName: "defilement"
        anchors.fill: parent
        contentHeight: fiche.implicitHeight + 32
        clip: true
        ScrollIndicator.vertical: ScrollIndicator { }

        ColumnLayout {
            id: fiche
            x: 16
            y: 16
            width: page.width - 32
            spacing: 12

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                rowSpacing: 8
                columnSpacing: 8
                Photo { source: screen.photoa; Accessible.name: "Photo 1 de " + screen.pseudo }
                Photo { source: screen.photob; Accessible.name: "Photo 2 de " + screen.pseudo }
                Photo { source: screen.photoc; Accessible.name: "Photo 3 de " + screen.pseudo }
                Photo { source: screen.photod; Accessible.name: "Photo 4 de " + screen.pseudo }
            }

            ActionButton {
                objectName: "coupdecoeur"
                Layout.fillWidth: true
                text: "Envoyer un coup de coeur"
                highlighted: true
                font.capitalization: Font.MixedCase
                enabled: !screen.busy
                Accessible.name: text + " à " + screen.pseudo
                onClicked: screen.coupdecoeurs()
            }

            SafetyActions {
                objectName: "securite"
                Layout.fillWidth: true
                pseudo: screen.pseudo
                motifs: screen.motifs
                busy: screen.busy
                onBloquer: screen.bloquer()
                onSignaler: (motif, texte) => screen.signaler(motif, texte)
            }

            GridLayout {
                Layout.fillWidth: true
                columns: 2
                rowSpacing: 6
                columnSpacing: 8

                Caption { text: "Pays" }
                Value { text: screen.pays }
                Caption { text: "Région" }
                Value { text: screen.region }
                Caption { text: "Ville" }
                Value { text: screen.ville }
                Caption { text: screen.sex !== "" ? screen.sex : "Âge" }
                Value { text: screen.age }
                Caption { text: "Origine" }
                Value { text: screen.origine }
                Caption { text: "Religion" }
                Value { text: screen.religion }
                Caption { text: "Cheveux" }
                Value { text: screen.cheveux }
                Caption { text: "Yeux" }
                Value { text: screen.yeux }
                Caption { text: "Taille (cm)" }
                Value { text: screen.taille }
                Caption { text: "Poids (kg)" }
                Value { text: screen.poids }
                Caption { text: "Fumeur" }
                Value { text: screen.fumeur }
                Caption { text: "Sport" }
                Value { text: screen.sportif }
                Caption { text: "Loisirs" }
                Value { text: screen.loisir }
                Caption { text: "Situation" }
                Value { text: screen.matrimoniale }
                Caption { text: "Enfants" }
                Value { text: screen.enfants }
                Caption { text: "Profession" }
                Value { text: screen.profession }
                Caption { text: "Description" }
                Value { text: screen.description }
            }
        }
    }

    component Photo: MemberPhoto {
        // Decoded at the size shown, not at a list row's.
        implicitWidth: 240
        implicitHeight: 240
        Layout.fillWidth: true
        Layout.preferredHeight: width
    }
    component Caption: Label {
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: 110
        textFormat: Text.PlainText
        font.family: "RobotoBold"
        font.pixelSize: 15
        Accessible.name: text
    }
    component Value: MemberText {
        Layout.fillWidth: true
        font.pixelSize: 15
    }
}
