import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velunor as V

// The main menu: eight areas; the mailbox button carries the mailbox count.
Page {
    id: page
    title: "menu"
    V.Menu { id: screen }

    header: V.TitleBar {
        titre: "menu"
        backVisible: false
    }

    Flickable {
        anchors.fill: parent
        contentHeight: grid.implicitHeight + 32
        clip: true

        GridLayout {
            id: grid
            x: 16
            y: 16
            width: page.width - 32
            columns: 2
            rowSpacing: 12
            columnSpacing: 12

            V.MenuButton { text: "En direct"; onClicked: screen.retourlogin() }
            V.MenuButton { text: "Chat"; onClicked: screen.retourchatroom() }
            V.MenuButton { text: "Coups de coeur"; onClicked: screen.coupdecoeurs() }
            V.MenuButton {
                id: bal
                objectName: "bal"
                text: screen.mess !== "" ? "Boîte aux lettres (" + screen.mess + ")" : "Boîte aux lettres"
                Accessible.name: screen.mess !== "" ? "Boîte aux lettres, " + screen.mess + " message" + (screen.mess > 1 ? "s" : "") : "Boîte aux lettres"
                highlighted: screen.mess !== "" && screen.mess !== "0"
                onClicked: screen.bal()
                BusyIndicator {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: parent.height * 0.6
                    width: height
                    running: screen.messLoading
                    visible: running
                    Accessible.name: "Chargement du nombre de messages"
                }
            }
            V.MenuButton { text: "Mon profil"; onClicked: screen.profil() }
            V.MenuButton { text: "Les inscrits"; onClicked: screen.inscrits() }
            V.MenuButton { text: "Mon compte"; onClicked: screen.moncomptes() }
            V.MenuButton { text: "Recherche"; onClicked: screen.cherche() }
        }
    }
}
