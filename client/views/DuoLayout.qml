import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// A duo, on either device: the partner's video with the own camera in its corner, the
// conversation, the input and the leave button. Side by side on a wide window.
Page {
    id: page

    required property DuoScreen screen
    readonly property bool large: width > height

    Component.onCompleted: saisie.forceActiveFocus()

    header: TitleBar {
        titre: "Duo avec " + page.screen.partenaire
        backVisible: false
        actions: ToolButton {
            objectName: "sortirduo"
            text: "Quitter le duo"
            font.capitalization: Font.MixedCase
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: page.screen.sortirduo()
        }
    }

    // The message line stays above the on-screen keyboard.
    KeyboardInset { id: clavier; view: page }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 8
        anchors.bottomMargin: 8 + clavier.covered
        columns: page.large ? 2 : 1
        rowSpacing: 8
        columnSpacing: 12

        Item {
            id: videos
            Layout.fillWidth: true
            Layout.fillHeight: page.large
            Layout.preferredHeight: page.large ? -1 : Math.min(width * 3 / 4, page.height * 0.5)

            VideoPane {
                objectName: "uiD"
                anchors.fill: parent
                area: page.screen.uiD
                nom: "Vidéo de " + page.screen.partenaire
            }
            VideoPane {
                objectName: "uiC"
                width: Math.max(96, videos.width * 0.3)
                height: width * 3 / 4
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                border.color: "white"
                border.width: 1
                area: page.screen.uiC
                nom: "Votre caméra"
            }
        }

        ColumnLayout {
            Layout.fillWidth: !page.large
            Layout.fillHeight: true
            Layout.preferredWidth: page.large ? Math.min(440, page.width * 0.38) : -1
            spacing: 8

            ScrollView {
                id: defilement
                Layout.fillWidth: true
                Layout.fillHeight: true
                TextArea {
                    objectName: "textarea"
                    readOnly: true
                    text: page.screen.textarea
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    placeholderText: "La conversation s'affiche ici."
                    Accessible.name: "Conversation"
                    // The latest line stays in view.
                    onTextChanged: cursorPosition = length
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    id: saisie
                    objectName: "textinput"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 48
                    text: page.screen.textinput
                    placeholderText: "Votre message"
                    Accessible.name: "Votre message"
                    onTextEdited: page.screen.textinput = text
                    EnterKey.type: Qt.EnterKeySend
                    onAccepted: page.screen.envoimessage()
                }
                ActionButton {
                    objectName: "envoimessage"
                    text: "Envoyer"
                    highlighted: true
                    font.capitalization: Font.MixedCase
                    Accessible.name: "Envoyer le message"
                    onClicked: page.screen.envoimessage()
                }
            }
        }
    }
}
