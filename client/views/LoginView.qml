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

    header: TitleBar {
        titre: "En direct"
        backVisible: false
        actions: ToolButton {
            text: "Menu"
            font.capitalization: Font.MixedCase
            Accessible.name: "Menu"
            onClicked: screen.retourmenu()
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
                    wrapMode: Text.Wrap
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

        ListFrame {
            objectName: "liste"
            Layout.fillWidth: true
            Layout.fillHeight: true
            records: screen.listeconnectes
            delegate: CustomList_ItemRenderer { }
            emptyText: "Aucun membre n'est connecté pour le moment."
            busyName: "Chargement des membres connectés"
            Accessible.role: Accessible.List
            Accessible.name: "Membres connectés"
            EventTarget.onReceived: (event) => screen.onListEvent(event.type, event.data)
            onRefresh: screen.recharger()
        }
    }
}
