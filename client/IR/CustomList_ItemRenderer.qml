import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velunor

// One connected member in the lobby: picture, pseudonym, region, and the two row events.
ItemDelegate {
    id: renderer

    required property var row
    readonly property string pseudo: row.pseudo || ""
    readonly property string region: row.region || ""
    // "1" and "3" take the masculine wording, any other code the feminine.
    readonly property bool masculin: row.genre === "1" || row.genre === "3"

    width: ListView.view ? ListView.view.width : implicitWidth
    padding: 8
    Accessible.name: pseudo + (region ? ", " + region : "")
    Accessible.description: "Voir le profil"
    onClicked: Events.dispatch(renderer, Events.CLICK_PROFIL, row)

    contentItem: RowLayout {
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            radius: 6
            color: Material.color(Material.Grey, Material.Shade200)
            Image {
                anchors.fill: parent
                source: renderer.row.photo || ""
                sourceSize: Qt.size(112, 112)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "Photo de " + renderer.pseudo
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: renderer.pseudo
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: "RobotoBold"
                font.pixelSize: 16
            }
            Label {
                Layout.fillWidth: true
                text: renderer.region
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                opacity: 0.7
            }
        }
        Button {
            objectName: "contact"
            text: renderer.masculin ? "Le contacter" : "La contacter"
            font.capitalization: Font.MixedCase // the caption as written
            highlighted: true
            Accessible.name: text + " : " + renderer.pseudo
            onClicked: Events.dispatch(renderer, Events.CLICK_CONTACT, renderer.row)
        }
    }
}
