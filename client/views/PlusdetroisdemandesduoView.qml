import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The limit of three pending duo requests. No back control: the device's back key only.
Page {
    id: page
    title: "Vous ne pouvez pas demandez plus de trois duo"
    Plusdetroisdemandesduo { id: screen }

    header: LiveTitleBar {
        titre: page.title
        backVisible: false
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Label {
            Layout.fillWidth: true
            text: "Abandonnez une de vos trois demandes de duo en attente pour demander un duo à "
                  + screen.pseudo + ", ou annulez cette nouvelle demande."
            textFormat: Text.PlainText
            wrapMode: Label.WordWrap
            font.pixelSize: 15
            Accessible.name: text
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: !screen.loaded
            visible: running
            Accessible.name: "Chargement de vos demandes de duo"
        }
        Repeater {
            model: [
                { photo: screen.photo1, pseudo: screen.destinataires[0] },
                { photo: screen.photo2, pseudo: screen.destinataires[1] },
                { photo: screen.photo3, pseudo: screen.destinataires[2] }
            ]
            delegate: RowLayout {
                id: slot
                required property var modelData
                required property int index
                Layout.fillWidth: true
                visible: screen.loaded && slot.modelData.pseudo !== ""
                spacing: 12
                Image {
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 64
                    source: slot.modelData.photo
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Photo de " + slot.modelData.pseudo
                }
                Label {
                    Layout.fillWidth: true
                    text: slot.modelData.pseudo
                    textFormat: Text.PlainText
                    elide: Label.ElideRight
                    font.pixelSize: 16
                    Accessible.name: "Demande de duo à " + slot.modelData.pseudo
                }
                Button {
                    font.capitalization: Font.MixedCase
                    text: "Abandonner"
                    Accessible.name: "Abandonner la demande de duo à " + slot.modelData.pseudo
                    onClicked: [screen.abandonnezduo1, screen.abandonnezduo2,
                                screen.abandonnezduo3][slot.index]()
                }
            }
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
}
