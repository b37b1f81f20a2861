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

    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: "menu"
            font.family: "RobotoBold"
            font.pixelSize: 20
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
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

            MenuButton { text: "En direct"; onClicked: screen.retourlogin() }
            MenuButton { text: "Chat"; onClicked: screen.retourchatroom() }
            MenuButton { text: "Coups de coeur"; onClicked: screen.coupdecoeurs() }
            MenuButton {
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
            MenuButton { text: "Mon profil"; onClicked: screen.profil() }
            MenuButton { text: "Les inscrits"; onClicked: screen.inscrits() }
            MenuButton { text: "Mon compte"; onClicked: screen.moncomptes() }
            MenuButton { text: "Recherche"; onClicked: screen.cherche() }
        }
    }

    component MenuButton: Button {
        Layout.fillWidth: true
        Layout.preferredHeight: 72
        Layout.preferredWidth: 1
        font.pixelSize: 15
        Accessible.name: text
    }
}
