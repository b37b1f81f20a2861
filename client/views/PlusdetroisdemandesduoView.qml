import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The limit of three pending duo requests. No back control: the device's back key only.
Page {
    id: page
    title: "Vous ne pouvez pas demandez plus de trois duo"
    Plusdetroisdemandesduo { id: screen }

    header: TitleBar {
        titre: page.title
        backVisible: false
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        MemberText {
            Layout.fillWidth: true
            text: "Abandonnez une de vos trois demandes de duo en attente pour demander un duo à "
                  + screen.pseudo + ", ou annulez cette nouvelle demande."
            font.pixelSize: 15
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: !screen.loaded
            visible: running
            Accessible.name: "Chargement de vos demandes de duo"
        }
        Demande {
            membre: screen.destinataires[0]
            photoSource: screen.photo1
            visible: screen.loaded && membre !== ""
            onAbandon: screen.abandonnezduo1()
        }
        Demande {
            membre: screen.destinataires[1]
            photoSource: screen.photo2
            visible: screen.loaded && membre !== ""
            onAbandon: screen.abandonnezduo2()
        }
        Demande {
            membre: screen.destinataires[2]
            photoSource: screen.photo3
            visible: screen.loaded && membre !== ""
            onAbandon: screen.abandonnezduo3()
        }
        Item { Layout.fillHeight: true }
        Button {
            font.capitalization: Font.MixedCase
            Layout.fillWidth: true
            text: "Annuler ma demande à " + screen.pseudo
            highlighted: true
            Accessible.name: "Annuler la demande de duo à " + screen.pseudo
            onClicked: screen.annulationdemande()
        }
    }

    // One pending request: the member asked, and the button that gives the request up.
    component Demande: MemberRow {
        id: demande
        signal abandon()
        Layout.fillWidth: true
        profileEnabled: false
        photoSize: 64
        Accessible.name: "Demande de duo à " + membre
        actions: Button {
            font.capitalization: Font.MixedCase
            text: "Abandonner"
            Accessible.name: "Abandonner la demande de duo à " + demande.membre
            onClicked: demande.abandon()
        }
    }
}
