import QtQuick
import QtQuick.Controls
import Velunor

// One connected member in the lobby: the profile control (picture, pseudonym, region) and the
// contact button; both hand the whole row to the lobby.
MemberRow {
    id: renderer

    required property string pseudo
    required property string photo
    required property string region
    required property string genre
    required property var record

    IteminscritsRow {
        id: logic
        genre: renderer.genre
    }

    width: ListView.view ? ListView.view.width : implicitWidth
    membre: pseudo
    detail: region
    photoSource: photo
    onProfileRequested: Events.dispatch(renderer, Events.CLICK_PROFIL, renderer.record)

    actions: ActionButton {
        objectName: "contact"
        text: logic.contact
        font.capitalization: Font.MixedCase // the caption as written
        highlighted: true
        Accessible.name: text + " : " + renderer.pseudo
        onClicked: Events.dispatch(renderer, Events.CLICK_CONTACT, renderer.record)
    }
}
