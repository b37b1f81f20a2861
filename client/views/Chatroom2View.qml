import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The chat room: two viewing slots, who is present, the message board and its input; or, in
// their place, the panel of who watches the member's webcam. On a wide window the presence
// list runs down the left side.
Page {
    id: page
    title: "Chat"
    Chatroom2 { id: screen }
    readonly property bool large: width > height

    Component.onCompleted: saisie.forceActiveFocus()

    header: TitleBar {
        titre: screen.quimematte ? "Qui te matte" : "Chat"
        onBack: screen.retour()
    }

    // The message line stays above the on-screen keyboard.
    KeyboardInset { id: clavier; view: page }

    GridLayout {
        objectName: "chat"
        anchors.fill: parent
        anchors.margins: 8
        anchors.bottomMargin: 8 + clavier.covered
        visible: !screen.quimematte
        columns: 2
        rowSpacing: 8
        columnSpacing: page.large ? 12 : 8

        ListView {
            id: listee
            objectName: "listee"
            Layout.row: page.large ? 0 : 2
            Layout.column: 0
            Layout.rowSpan: page.large ? 4 : 1
            Layout.fillHeight: true
            Layout.preferredWidth: page.large ? 240 : Math.min(170, page.width * 0.36)
            clip: true
            model: screen.listee
            delegate: Itemchatroom { }
            currentIndex: screen.choisi
            highlightFollowsCurrentItem: false
            ScrollIndicator.vertical: ScrollIndicator { }
            Accessible.role: Accessible.List
            Accessible.name: "Membres présents"
            EventTarget.onReceived: (event) => screen.onListEvent(event.type, event.data)
            ShownRows { view: listee }
            BusyIndicator {
                anchors.centerIn: parent
                running: !screen.listee.loaded
                visible: running
                Accessible.name: "Chargement des membres présents"
            }
        }

        RowLayout {
            Layout.row: 0
            Layout.column: page.large ? 1 : 0
            Layout.columnSpan: page.large ? 1 : 2
            Layout.fillWidth: true
            spacing: 8
            VideoPane {
                objectName: "uiC"
                Layout.fillWidth: true
                Layout.preferredHeight: width * 3 / 4
                Layout.maximumHeight: page.height * (page.large ? 0.45 : 0.3)
                area: screen.uiC
                caption: screen.textlabeluic
                nom: "Fenêtre vidéo 1"
                interactive: true
                onActivated: screen.tonton1()
            }
            VideoPane {
                objectName: "uiD"
                Layout.fillWidth: true
                Layout.preferredHeight: width * 3 / 4
                Layout.maximumHeight: page.height * (page.large ? 0.45 : 0.3)
                area: screen.uiD
                caption: screen.textlabeluid
                nom: "Fenêtre vidéo 2"
                interactive: true
                onActivated: screen.tonton()
            }
        }

        ActionButton {
            objectName: "essai"
            Layout.row: 1
            Layout.column: page.large ? 1 : 0
            Layout.columnSpan: page.large ? 1 : 2
            Layout.fillWidth: true
            flat: true
            text: screen.nbredepersonnesquimematte !== "" ? screen.nbredepersonnesquimematte
                                                           : "Qui te matte ?"
            font.capitalization: Font.MixedCase
            Accessible.name: text.replace("\n", " ")
            onClicked: screen.essai()
        }

        ScrollView {
            Layout.row: 2
            Layout.column: 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            TextArea {
                objectName: "areatext"
                readOnly: true
                text: screen.areatext
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                placeholderText: "Les messages du salon s'affichent ici."
                Accessible.name: "Messages du salon"
                onTextChanged: cursorPosition = length
            }
        }

        RowLayout {
            Layout.row: 3
            Layout.column: page.large ? 1 : 0
            Layout.columnSpan: page.large ? 1 : 2
            Layout.fillWidth: true
            spacing: 8
            TextField {
                id: saisie
                objectName: "textinput"
                Layout.fillWidth: true
                Layout.minimumHeight: 48
                text: screen.textinput
                placeholderText: "Votre message au salon"
                Accessible.name: "Votre message au salon"
                onTextEdited: screen.textinput = text
                EnterKey.type: Qt.EnterKeySend
                onAccepted: screen.envoimessage()
            }
            ActionButton {
                objectName: "envoimessage"
                text: "Envoyer"
                highlighted: true
                font.capitalization: Font.MixedCase
                Accessible.name: "Envoyer le message au salon"
                onClicked: screen.envoimessage()
            }
        }
    }

    ColumnLayout {
        objectName: "quimematte"
        anchors.fill: parent
        anchors.margins: 16
        visible: screen.quimematte
        spacing: 12
        MemberText {
            Layout.fillWidth: true
            text: screen.nbredepersonnesquimematte
            font.pixelSize: 16
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            MemberText {
                objectName: "quitumatte"
                width: parent.width
                text: screen.quitumatte
                font.pixelSize: 16
                Accessible.name: text !== "" ? "Vous regardent : " + text.trim().replace(/\n/g, ", ")
                                             : "Personne pour l'instant"
            }
        }
        ActionButton {
            objectName: "retourchat"
            Layout.alignment: Qt.AlignHCenter
            text: "Retour au chat"
            highlighted: true
            font.capitalization: Font.MixedCase
            Accessible.name: text
            onClicked: screen.retourchat()
        }
    }
}
