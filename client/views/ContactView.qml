import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Live contact: write to the member or ask for a duo.
Page {
    title: "contact"
    Contact { id: screen }

    header: TitleBar {
        titre: "Contacter " + screen.pseudo
        onBack: screen.retourpageprecedente()
    }

    // Scrolls where the screen is lower than its column (a phone turned sideways).
    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollIndicator.vertical: ScrollIndicator { }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            MemberPhoto {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 120
                Layout.preferredHeight: 120
                source: screen.photo
                membre: screen.pseudo
            }
            MemberText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: screen.pseudo
                font.family: "RobotoBold"
                font.pixelSize: 22
                Accessible.name: "Membre " + screen.pseudo
            }
            MemberText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                visible: text !== ""
                text: screen.region
                font.pixelSize: 15
                Accessible.name: "Région " + screen.region
            }
            Button {
                font.capitalization: Font.MixedCase
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "Lui écrire un message"
                highlighted: true
                Accessible.name: text
                onClicked: screen.infoconnecte()
            }
            Button {
                font.capitalization: Font.MixedCase
                Layout.fillWidth: true
                text: "Lui demander un duo"
                highlighted: true
                Accessible.name: text
                onClicked: screen.duodemande()
            }
            Button {
                font.capitalization: Font.MixedCase
                Layout.fillWidth: true
                text: "Retour"
                flat: true
                Accessible.name: "Retour à la page précédente"
                onClicked: screen.retourpageprecedente()
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: screen.busy
                visible: running
                Accessible.name: "Vérification en cours"
            }
            Item { Layout.fillHeight: true }
        }
    }
}
