import QtQuick
import QtQuick.Controls
import Velunor

// The members who visited the profile or sent a crush: per entry the picture beside the text,
// and below them the three buttons that carry the visitor's pseudonym and number.
Page {
    id: page
    title: "Ceux qui ont Flashé sur toi"
    Coupdecoeur { id: screen }

    header: TitleBar {
        titre: "Ceux qui ont Flashé sur toi"
        onBack: screen.retourmenu()
    }

    Flickable {
        id: defilement
        anchors.fill: parent
        contentHeight: conteneur.implicitHeight + 24
        clip: true
        ScrollIndicator.vertical: ScrollIndicator { }
        ShownRows { view: defilement }

        Column {
            id: conteneur
            objectName: "conteneur"
            x: 12
            y: 12
            width: page.width - 24
            spacing: 16

            Repeater {
                model: screen.conteneur
                // The entries reach the screen through the property given here, outside them.
                onItemAdded: (index, item) => item.logique = screen
                delegate: Column {
                    id: entree
                    required property var modelData
                    property Coupdecoeur logique: null
                    readonly property string visiteur: modelData.donnees.pseudo
                    width: parent ? parent.width : 0
                    spacing: 6
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.texte

                    Row {
                        width: entree.width
                        spacing: 10
                        MemberPhoto {
                            width: 80
                            height: 80
                            source: entree.modelData.photo
                            fillMode: Image.Stretch
                            membre: entree.visiteur
                        }
                        MemberText {
                            width: entree.width - 90
                            text: entree.modelData.texte
                            font.pixelSize: 15
                        }
                    }
                    Row {
                        width: entree.width
                        spacing: 4
                        ButtonPerso {
                            width: (entree.width - 8) / 3
                            text: "Son profil"
                            font.pixelSize: 13
                            font.capitalization: Font.MixedCase
                            record: entree.modelData.donnees
                            Accessible.name: "Son profil : " + entree.visiteur
                            onClicked: entree.logique.transmission(record)
                        }
                        ButtonPerso {
                            width: (entree.width - 8) / 3
                            text: entree.modelData.libelle
                            highlighted: true
                            font.pixelSize: 13
                            font.capitalization: Font.MixedCase
                            record: entree.modelData.donnees
                            Accessible.name: text + " : " + entree.visiteur
                            onClicked: entree.logique.donneescontact(record)
                        }
                        ButtonPerso {
                            width: (entree.width - 8) / 3
                            text: "Supprimer"
                            font.pixelSize: 13
                            font.capitalization: Font.MixedCase
                            record: entree.modelData.donnees
                            Accessible.name: "Supprimer : " + entree.visiteur
                            onClicked: entree.logique.donneessupprime(record)
                        }
                    }
                }
            }
        }
    }
}
