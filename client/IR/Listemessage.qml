import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// A row of the live message list: the author's picture, the info text and two buttons whose
// labels come from the row's kind; a small control beside them shows the safety actions for the
// row's author.
ItemDelegate {
    id: item

    required property string auteur
    required property string photo
    required property var record
    property bool securiteVisible: false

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
        row: item.record
    }

    Connections {
        target: logic
        function onHandUp(event) {
            const handed = Object.assign({}, event)
            if (handed.type)
                Events.dispatch(item, handed.type, handed.data)
        }
    }

    function act(button: Item, primary: bool) {
        // The row's operation goes first; then { type, data } to hand up, or nothing. Copied
        // into a plain object: Qt 6.4's tools give a QVariantMap no members.
        const event = Object.assign({}, logic.press(primary))
        if (event.type)
            Events.dispatch(button, event.type, event.data)
    }

    contentItem: RowLayout {
        spacing: 12
        MemberPhoto {
            Layout.preferredWidth: 56
            Layout.preferredHeight: 56
            Layout.alignment: Qt.AlignTop
            source: item.photo
            membre: item.auteur
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            MemberText {
                Layout.fillWidth: true
                text: logic.infomessages
                font.pixelSize: 15
            }
            RowLayout {
                spacing: 8
                ActionButton {
                    font.capitalization: Font.MixedCase
                    objectName: "refuserouignorer"
                    text: logic.refuserouignorer
                    flat: true
                    Accessible.name: text + " : " + logic.infomessages
                    onClicked: item.act(this, false)
                }
                ActionButton {
                    font.capitalization: Font.MixedCase
                    objectName: "lireouaccepter"
                    text: logic.lireouaccepter
                    highlighted: true
                    Accessible.name: text + " : " + logic.infomessages
                    onClicked: item.act(this, true)
                }
            }
            SafetyActions {
                objectName: "securite"
                Layout.fillWidth: true
                visible: item.securiteVisible
                pseudo: logic.auteur
                motifs: logic.motifs
                onBloquer: logic.bloquer()
                onSignaler: (motif, texte) => logic.signaler(motif, texte)
            }
        }
        ToolButton {
            objectName: "plusdactions"
            Layout.alignment: Qt.AlignTop
            text: "⋯"
            checkable: true
            checked: item.securiteVisible
            onToggled: item.securiteVisible = checked
            Accessible.name: "Bloquer ou signaler " + logic.auteur
            Accessible.onPressAction: toggle()
        }
    }
}
