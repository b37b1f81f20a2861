import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The mailbox: one block per mail, with the three buttons carrying that mail's records.
Page {
    id: page
    title: "Votre boite aux lettres"
    Boiteauxlettres { id: screen }

    header: LiveTitleBar {
        titre: "Votre boite aux lettres"
        onBack: screen.retourmenu()
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: screen.enAttente
        visible: running
        Accessible.name: "Chargement des messages"
    }

    Flickable {
        anchors.fill: parent
        contentHeight: conteneur.implicitHeight + 24
        clip: true
        ScrollBar.vertical: ScrollBar { }

        Column {
            id: conteneur
            x: 12
            y: 12
            width: page.width - 24
            spacing: 16

            Label {
                width: conteneur.width
                visible: screen.vide
                text: "Vous n'avez pas encore reçu de messages dans votre boites aux lettres"
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                Accessible.name: text
            }

            Repeater {
                model: screen.blocs
                delegate: Column {
                    id: bloc
                    required property var modelData
                    readonly property string auteur: modelData.boutonlire.pseudo
                    width: conteneur.width
                    spacing: 6
                    Accessible.role: Accessible.ListItem
                    Accessible.name: "Message de " + auteur

                    Row {
                        width: bloc.width
                        spacing: 10
                        Image {
                            width: bloc.width / 5
                            height: 65
                            source: bloc.modelData.image
                            fillMode: Image.Stretch
                            asynchronous: true
                            Accessible.role: Accessible.Graphic
                            Accessible.name: "Photo de " + bloc.auteur
                        }
                        Label {
                            width: bloc.width * 4 / 5 - 10
                            text: bloc.modelData.legende
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                            font.pixelSize: 15
                        }
                    }
                    Row {
                        width: bloc.width
                        ButtonPerso {
                            width: bloc.width / 3
                            text: "Son profil"
                            font.capitalization: Font.MixedCase
                            data: bloc.modelData.boutonprofil
                            Accessible.name: "Son profil : " + bloc.auteur
                            onClicked: screen.sonprofil(data)
                        }
                        ButtonPerso {
                            width: bloc.width / 3
                            text: "Supprimer"
                            font.capitalization: Font.MixedCase
                            data: bloc.modelData.boutonsupprimer
                            Accessible.name: "Supprimer le message de " + bloc.auteur
                            onClicked: screen.supprimer(data)
                        }
                        ButtonPerso {
                            width: bloc.width / 3
                            text: "Lire"
                            highlighted: true
                            font.capitalization: Font.MixedCase
                            data: bloc.modelData.boutonlire
                            Accessible.name: "Lire le message de " + bloc.auteur
                            onClicked: screen.lire(data)
                        }
                    }
                }
            }
        }
    }
}
