import QtQuick
import QtQuick.Controls
import QtMultimedia
import Velunor

// A screen's video area: the stream's pictures while they come; otherwise a dark area with its
// caption and notice, never a frozen last picture. It hands the area its sink and its size.
Rectangle {
    id: pane

    required property VideoArea area
    property string caption
    property string nom
    /// A tap on the area (the room's slots).
    property bool interactive: false
    signal activated()

    color: "#1d1d22"
    radius: 6
    clip: true
    Accessible.role: interactive ? Accessible.Button : Accessible.Graphic
    Accessible.name: nom
    Accessible.description: area.picture ? "" : (caption !== "" ? caption + " " : "") + area.notice
    Accessible.onPressAction: if (interactive) pane.activated()

    VideoOutput {
        id: output
        anchors.fill: parent
        visible: pane.area.picture
        fillMode: VideoOutput.PreserveAspectCrop
    }
    Binding {
        target: pane.area
        property: "sink"
        value: output.videoSink
    }
    Binding {
        target: pane.area
        property: "size"
        value: Qt.size(Math.round(pane.width), Math.round(pane.height))
    }

    Column {
        objectName: "sansimage"
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: 6
        visible: !pane.area.picture
        Label {
            objectName: "legende"
            width: parent.width
            visible: pane.caption !== ""
            text: pane.caption
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "white"
            font.family: "RobotoBold"
            font.pixelSize: 14
        }
        Label {
            objectName: "avis"
            Accessible.name: text
            width: parent.width
            visible: text !== ""
            text: pane.area.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "#c8c8d0"
            font.pixelSize: 13
        }
    }

    TapHandler {
        enabled: pane.interactive
        onTapped: pane.activated()
    }
    Rectangle {
        anchors.fill: parent
        radius: pane.radius
        color: "transparent"
        border.width: pane.activeFocus ? 2 : 0
        border.color: "#e91e63"
    }
}
