import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// A row of the live message list: the author's picture, the info text and two buttons whose
// labels come from the row's kind.
ItemDelegate {
    id: item

    required property var row

    width: ListView.view ? ListView.view.width : implicitWidth
    hoverEnabled: false
    Accessible.role: Accessible.ListItem
    Accessible.name: logic.infomessages

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: "#1f000000"
    }

    ListemessageRow {
        id: logic
        row: item.row
    }

    function act(button, primary) {
        const event = logic.press(primary)
        if (event.type)
            Events.dispatch(button, event.type, event.data)
    }

    contentItem: RowLayout {
        spacing: 12
        Image {
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            source: logic.photo
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "Photo de " + (item.row.auteur || "")
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                Layout.fillWidth: true
                text: logic.infomessages
                textFormat: Text.PlainText
                wrapMode: Label.Wrap
                font.pixelSize: 15
                Accessible.name: text
            }
            RowLayout {
                spacing: 8
                Button {
                    font.capitalization: Font.MixedCase
                    objectName: "refuserouignorer"
                    text: logic.refuserouignorer
                    flat: true
                    Accessible.name: text + " : " + logic.infomessages
                    onClicked: item.act(this, false)
                }
                Button {
                    font.capitalization: Font.MixedCase
                    objectName: "lireouaccepter"
                    text: logic.lireouaccepter
                    highlighted: true
                    Accessible.name: text + " : " + logic.infomessages
                    onClicked: item.act(this, true)
                }
            }
        }
    }
}
