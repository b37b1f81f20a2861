import QtQuick

// A member's picture; a drawn silhouette stands in while there is none, while it loads and when
// it cannot be loaded.
Rectangle {
    id: frame

    property alias source: picture.source
    property alias fillMode: picture.fillMode
    property string membre

    implicitWidth: 56
    implicitHeight: 56
    radius: 6
    clip: true
    color: "#e0e0e0"
    Accessible.role: Accessible.Graphic
    Accessible.name: "Photo de " + membre

    Item {
        objectName: "silhouette"
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        Rectangle {
            width: parent.width * 0.4
            height: width
            radius: width / 2
            x: (parent.width - width) / 2
            y: parent.height * 0.16
            color: "#9e9e9e"
        }
        Rectangle {
            width: parent.width * 0.78
            height: parent.height * 0.6
            radius: width / 2
            x: (parent.width - width) / 2
            y: parent.height * 0.62
            color: "#9e9e9e"
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        sourceSize.width: 2 * frame.implicitWidth
        sourceSize.height: 2 * frame.implicitHeight
    }
}
