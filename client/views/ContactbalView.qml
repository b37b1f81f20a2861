import QtQuick
import QtQuick.Controls
import Velunor

// Writing a mail to the screen's recipient.
Page {
    title: "Écrire à " + screen.pseudo
    Contactbal { id: screen }
    Component.onCompleted: {
        form.text = screen.brouillon // the text of a mail that could not leave, handed back
        form.prendreFocus()
    }

    header: TitleBar {
        titre: "Écrire à " + screen.pseudo
        backVisible: false
    }

    MailForm {
        id: form
        anchors.fill: parent
        destinataire: screen.pseudo
        busy: screen.busy
        onEnvoyer: text => screen.envoyer(text)
        onRetour: screen.retour()
    }
}
