import QtQuick
import QtQuick.Controls
import Velunor

// The mailbox: one block per mail, with the three buttons carrying that mail's records.
Page {
    id: page
    title: "Votre boite aux lettres"
    Boiteauxlettres { id: screen }

    header: TitleBar {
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
        id: defilement
        anchors.fill: parent
        contentHeight: conteneur.implicitHeight + 24
        clip: true
        ScrollBar.vertical: ScrollBar { }
        ShownRows { view: defilement }
        PullToRefresh {
            view: defilement
            onPulled: screen.recharger()
        }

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
                // The blocks reach the screen through the property given here, outside them.
                onItemAdded: (index, item) => item.logique = screen
                delegate: Column {
                    id: bloc
                    required property var modelData
                    property Boiteauxlettres logique: null
                    readonly property string auteur: modelData.boutonlire.pseudo
                    width: parent ? parent.width : 0
                    spacing: 6
                    Accessible.role: Accessible.ListItem
                    Accessible.name: "Message de " + auteur

                    Row {
                        width: bloc.width
                        spacing: 10
                        MemberPhoto {
                            width: bloc.width / 5
                            height: 65
                            radius: 0
                            source: bloc.modelData.image
                            fillMode: Image.Stretch
                            membre: bloc.auteur
                        }
                        MemberText {
                            width: bloc.width * 4 / 5 - 10
                            text: bloc.modelData.legende
                            font.pixelSize: 15
                        }
                    }
                    Row {
                        width: bloc.width
                        ButtonPerso {
                            width: bloc.width / 3
                            text: "Son profil"
                            font.capitalization: Font.MixedCase
                            record: bloc.modelData.boutonprofil
                            Accessible.name: "Son profil : " + bloc.auteur
                            onClicked: bloc.logique.sonprofil(record)
                        }
                        ButtonPerso {
                            width: bloc.width / 3
                            text: "Supprimer"
                            font.capitalization: Font.MixedCase
                            record: bloc.modelData.boutonsupprimer
                            Accessible.name: "Supprimer le message de " + bloc.auteur
                            onClicked: bloc.logique.supprimer(record)
                        }
                        ButtonPerso {
                            width: bloc.width / 3
                            text: "Lire"
                            highlighted: true
                            font.capitalization: Font.MixedCase
                            record: bloc.modelData.boutonlire
                            Accessible.name: "Lire le message de " + bloc.auteur
                            onClicked: bloc.logique.lire(record)
                        }
                    }
                }
            }
        }
    }
}
