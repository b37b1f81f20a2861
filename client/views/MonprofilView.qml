import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor as V

// The own profile: the four photo slots with their delete buttons, the values as the server
// holds them, the way to the editor and back to the menu.
Page {
    id: page
    title: "Voici Votre profil"
    V.Monprofil { id: screen }

    header: V.TitleBar {
        titre: page.title
        backName: "Retour au menu"
        onBack: screen.retour()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar { }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: Math.min(page.width - 32, 560)
            spacing: 12

            GridLayout {
                Layout.fillWidth: true
                columns: 4
                columnSpacing: 8
                rowSpacing: 12
                Repeater {
                    model: screen.photos
                    // The slot's press reaches the screen from here, outside the delegate.
                    // Portrait tiles of a quarter of the row, photos being 3 by 4. From the column's
                    // width, which the grid does not set: the grid's own, read while it lays out,
                    // made it lay out again inside itself (and crash when the screen turned).
                    onItemAdded: (index, item) => {
                        item.supprimer.connect(() => screen.supprimer(index))
                        item.tileHeight = Qt.binding(() => (column.width - 24) / 4 * 4 / 3)
                    }
                    delegate: ColumnLayout {
                        id: slot
                        signal supprimer()
                        property real tileHeight: 0
                        required property var modelData
                        required property int index
                        readonly property string letter: "abcd"[index]
                        Layout.fillWidth: true
                        spacing: 4
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: slot.tileHeight
                            color: "#eeeef2"
                            radius: 4
                            Image {
                                anchors.fill: parent
                                anchors.margins: 2
                                source: slot.modelData.adresse
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                                Accessible.role: Accessible.Graphic
                                Accessible.name: "Photo " + slot.letter
                            }
                            Label {
                                anchors.centerIn: parent
                                visible: slot.modelData.adresse === ""
                                width: parent.width - 8
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                                text: "Pas de photo"
                                font.pixelSize: 12
                                opacity: 0.6
                            }
                        }
                        Button {
                            Layout.fillWidth: true
                            leftPadding: 2
                            rightPadding: 2
                            font.pixelSize: 11
                            text: slot.modelData.libelle
                            enabled: slot.modelData.pleine
                            Accessible.name: "Photo " + slot.letter + " : " + text
                            onClicked: slot.supprimer()
                        }
                    }
                }
            }

            Button {
                Layout.fillWidth: true
                text: "Modifier mon profil"
                highlighted: true
                font.family: "RobotoBold"
                Accessible.name: text
                onClicked: screen.modifier()
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: screen.chargement
                visible: running
                Accessible.name: "Chargement du profil"
            }

            Repeater {
                model: screen.lignes
                delegate: ColumnLayout {
                    id: row
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.titre + " : " + modelData.valeur
                    Label {
                        text: row.modelData.titre
                        font.pixelSize: 13
                        opacity: 0.7
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.valeur !== "" ? row.modelData.valeur : "—"
                        textFormat: Text.PlainText
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        font.pixelSize: 16
                    }
                }
            }
        }
    }
}
