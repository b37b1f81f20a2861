import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Reading a live message.
Page {
    title: "liremesmessdirect"
    Liremesmessdirect { id: screen }

    header: LiveTitleBar {
        titre: "Message de " + screen.auteur
        onBack: screen.retourpageprecedente()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            spacing: 12
            Image {
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                source: screen.photo
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "Photo de " + screen.auteur
            }
            Label {
                Layout.fillWidth: true
                text: screen.auteur
                textFormat: Text.PlainText
                font.family: "RobotoBold"
                font.pixelSize: 20
                Accessible.name: "Auteur " + screen.auteur
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "message"
                width: parent ? parent.width : implicitWidth
                text: screen.message
                textFormat: Text.PlainText
                wrapMode: Label.Wrap
                font.pixelSize: 16
                Accessible.name: "Message : " + text
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                font.capitalization: Font.MixedCase
                Layout.fillWidth: true
                text: "Ignorer"
                Accessible.name: "Ignorer le message"
                onClicked: screen.ignoremessage()
            }
            Button {
                font.capitalization: Font.MixedCase
                Layout.fillWidth: true
                text: "Répondre"
                highlighted: true
                Accessible.name: "Répondre au message"
                onClicked: screen.repondreaumessage()
            }
        }
    }
}
