import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// Reading a live message.
Page {
    title: "liremesmessdirect"
    Liremesmessdirect { id: screen }

    header: TitleBar {
        titre: "Message de " + screen.auteur
        onBack: screen.retourpageprecedente()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            MemberPhoto {
                Layout.preferredWidth: 64
                Layout.preferredHeight: 64
                source: screen.photo
                membre: screen.auteur
            }
            MemberText {
                Layout.fillWidth: true
                text: screen.auteur
                font.family: "RobotoBold"
                font.pixelSize: 20
                Accessible.name: "Auteur " + screen.auteur
            }
        }
        ScrollView {
            id: defilement
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Only up and down: a long line wraps to the view's width.
            contentWidth: availableWidth
            MemberText {
                objectName: "message"
                width: defilement.availableWidth
                text: screen.message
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
