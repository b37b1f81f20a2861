import QtQuick
import QtQuick.Controls
import Velunor

// The live message list.
Page {
    title: "Vos messages en direct live"
    Messagedirectlive { id: screen }

    header: LiveTitleBar {
        titre: "Vos messages en direct live"
        onBack: screen.retourlogin()
    }

    ListView {
        id: messagesconnectes
        objectName: "messagesconnectes"
        anchors.fill: parent
        clip: true
        model: screen.listeconnectes
        spacing: 2
        Accessible.role: Accessible.List
        Accessible.name: "Vos messages en direct"
        EventTarget.onReceived: (event) => screen.onListEvent(event.type, event.data)
        delegate: Listemessage { }
        ScrollIndicator.vertical: ScrollIndicator { }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: !screen.listeconnectes.loaded
        visible: running
        Accessible.name: "Chargement des messages"
    }
    Label {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: screen.listeconnectes.loaded && screen.listeconnectes.count === 0
        text: "Vous n'avez aucun message en direct pour le moment."
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Label.WordWrap
        font.pixelSize: 16
        Accessible.name: text
    }
}
