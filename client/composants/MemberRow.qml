import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A member in a list: the profile control (picture, pseudonym and a detail line), then the row's
// own buttons (actions). For a screen reader the row is one item named after the member, and the
// profile control a button; where a list has no profile, profileEnabled is false.
Item {
    id: row

    property string membre
    property string detail
    property string photoSource
    property bool profileEnabled: true
    property int photoSize: 56
    property alias actions: trailing.data
    signal profileRequested()

    implicitWidth: layout.implicitWidth + 16
    implicitHeight: layout.implicitHeight + 12
    Accessible.role: Accessible.ListItem
    Accessible.name: membre + (detail !== "" ? ", " + detail : "")

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        spacing: 8

        AbstractButton {
            id: profile
            objectName: "profil"
            Layout.fillWidth: true
            Layout.fillHeight: true
            padding: 4
            hoverEnabled: row.profileEnabled
            focusPolicy: row.profileEnabled ? Qt.StrongFocus : Qt.NoFocus
            Accessible.role: row.profileEnabled ? Accessible.Button : Accessible.StaticText
            Accessible.name: row.profileEnabled ? "Voir le profil de " + row.membre : row.membre
            onClicked: if (row.profileEnabled) row.profileRequested()
            // Qt 6.4 buttons ignore a screen reader's press unless they handle it themselves.
            Accessible.onPressAction: profile.clicked()

            background: Rectangle {
                radius: 6
                color: profile.down ? "#1f000000" : profile.hovered ? "#0a000000" : "transparent"
                border.width: profile.visualFocus ? 2 : 0
                border.color: "#e91e63"
            }
            contentItem: RowLayout {
                spacing: 12
                MemberPhoto {
                    Layout.preferredWidth: row.photoSize
                    Layout.preferredHeight: row.photoSize
                    source: row.photoSource
                    membre: row.membre
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.membre
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: "RobotoBold"
                        font.pixelSize: 16
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: row.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        opacity: 0.7
                    }
                }
            }
        }
        RowLayout {
            id: trailing
            spacing: 8
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: "#1f000000"
    }
}
