import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velunor

// The live lobby: who is connected now, the two counts, the menu and the live messages.
Page {
    id: page
    title: "login"
    Login { id: screen }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: "En direct"
                font.family: "RobotoBold"
                font.pixelSize: 20
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ToolButton {
                text: "Menu"
                Accessible.name: "Menu"
                onClicked: screen.retourmenu()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Pane {
            Layout.fillWidth: true
            Material.elevation: 1
            RowLayout {
                anchors.fill: parent
                Label {
                    Layout.fillWidth: true
                    text: !screen.listeconnectes.loaded ? "Recherche des membres connectés…"
                        : screen.nbreconnectes + (screen.nbreconnectes > 1 ? " membres connectés" : " membre connecté")
                    font.pixelSize: 15
                    Accessible.name: text
                }
                Button {
                    objectName: "pagedirectlive"
                    text: "Mes messages" + (screen.nombredemesmessages !== "" ? " (" + screen.nombredemesmessages + ")" : "")
                    highlighted: screen.nombredemesmessages !== "" && screen.nombredemesmessages !== "0"
                    Accessible.name: text
                    onClicked: screen.pagedirectlive()
                }
            }
        }

        ListView {
            id: liste
            objectName: "liste"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: screen.listeconnectes
            delegate: CustomList_ItemRenderer { }
            ScrollBar.vertical: ScrollBar { }
            Accessible.role: Accessible.List
            Accessible.name: "Membres connectés"
            EventTarget.onReceived: (event) => screen.onListEvent(event.type, event.data)

            BusyIndicator {
                anchors.centerIn: parent
                running: !screen.listeconnectes.loaded
                visible: running
                Accessible.name: "Chargement des membres connectés"
            }
            Label {
                objectName: "vide"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: screen.listeconnectes.loaded && liste.count === 0
                text: "Aucun membre n'est connecté pour le moment."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 16
                opacity: 0.7
                Accessible.name: text
            }
        }
    }
}
