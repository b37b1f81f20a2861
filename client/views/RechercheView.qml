import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The search by pseudonym: the input, then for each member found a picture and a row of two
// buttons, the pseudonym and the contact button, in the answers' order.
Page {
    id: page
    title: "Recherche"
    Recherche { id: screen }

    header: TitleBar {
        titre: "Recherche"
        onBack: screen.retouraumenu()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            TextField {
                objectName: "tapepseudo"
                Layout.fillWidth: true
                Layout.minimumHeight: 48
                placeholderText: "Pseudo recherché"
                text: screen.tapepseudo
                maximumLength: 100
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.name: "Pseudo recherché"
                onTextEdited: screen.tapepseudo = text
                EnterKey.type: Qt.EnterKeySearch
                onAccepted: {
                    Qt.inputMethod.hide()
                    screen.rechercher()
                }
            }
            ActionButton {
                text: "Rechercher"
                highlighted: true
                font.capitalization: Font.MixedCase
                Accessible.name: text
                onClicked: screen.rechercher()
            }
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: screen.busy
            visible: running
            Accessible.name: "Recherche en cours"
        }

        Flickable {
            id: defilement
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: contenantvgroup.implicitHeight + 24
            clip: true
            ScrollIndicator.vertical: ScrollIndicator { }
            ShownRows { view: defilement }
            PullToRefresh {
                view: defilement
                onPulled: screen.recharger()
            }

            Column {
                id: contenantvgroup
                objectName: "contenantvgroup"
                x: 12
                width: page.width - 24
                spacing: 16

                Repeater {
                    model: screen.contenantvgroup
                    // The results reach the screen through the property given here, outside them.
                    onItemAdded: (index, item) => item.logique = screen
                    delegate: Column {
                        id: resultat
                        required property var modelData
                        property Recherche logique: null
                        width: parent ? parent.width : 0
                        spacing: 4
                        Accessible.role: Accessible.ListItem
                        Accessible.name: modelData.pseudo

                        MemberPhoto {
                            implicitWidth: 120
                            implicitHeight: 120
                            source: resultat.modelData.photo
                            fillMode: Image.Stretch
                            membre: resultat.modelData.pseudo
                        }
                        Row {
                            width: resultat.width
                            spacing: 8
                            // The pseudonym button does nothing and carries no data.
                            ButtonPerso {
                                id: pseudonyme
                                width: (resultat.width - 8) / 2
                                text: resultat.modelData.pseudo
                                flat: true
                                contentItem: Label {
                                    text: pseudonyme.text
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: "RobotoBold"
                                    font.pixelSize: 15
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                }
                                Accessible.name: text
                            }
                            ButtonPerso {
                                width: (resultat.width - 8) / 2
                                text: resultat.modelData.libelle
                                record: resultat.modelData.donnees
                                highlighted: true
                                font.capitalization: Font.MixedCase
                                Accessible.name: text + " : " + resultat.modelData.pseudo
                                onClicked: resultat.logique.transmissiondonnees(record)
                            }
                        }
                    }
                }
            }
        }
    }
}
