import QtQuick
import QtQuick.Controls
import Velunor

// The live message list.
Page {
    title: "Vos messages en direct live"
    Messagedirectlive { id: screen }

    header: TitleBar {
        titre: "Vos messages en direct live"
        onBack: screen.retourlogin()
    }

    ListFrame {
        objectName: "messagesconnectes"
        anchors.fill: parent
        records: screen.listeconnectes
        spacing: 2
        delegate: Listemessage { }
        emptyText: "Vous n'avez aucun message en direct pour le moment."
        busyName: "Chargement des messages"
        Accessible.role: Accessible.List
        Accessible.name: "Vos messages en direct"
        EventTarget.onReceived: (event) => screen.onListEvent(event.type, event.data)
        onRefresh: screen.recharger()
    }
}
