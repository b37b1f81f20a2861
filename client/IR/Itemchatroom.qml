import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// A member present in the chat room: the picture and a button with the pseudonym, which hands
// the row to the room to pick that member.
ItemDelegate {
    id: item

    required property string pseudo
    required property string photo
    required property var record
    // The room makes the member picked last the list's current row.
    readonly property bool choisi: ListView.isCurrentItem

    width: ListView.view ? ListView.view.width : implicitWidth
    padding: 4
    highlighted: choisi
    Accessible.role: Accessible.Button
    Accessible.name: pseudo + (choisi ? ", choisi" : "")
    Accessible.description: "Choisir pour le regarder"
    Accessible.onPressAction: clicked()
    onClicked: Events.dispatch(item, Events.CLICK_CONTACT, item.record)

    contentItem: RowLayout {
        spacing: 8
        MemberPhoto {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            source: item.photo
            membre: item.pseudo
        }
        Label {
            Layout.fillWidth: true
            text: item.pseudo
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: item.choisi ? "RobotoBold" : "RobotoRegular"
            font.pixelSize: 15
        }
    }
}
