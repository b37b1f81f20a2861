import QtQuick
import QtQuick.Controls
import Velunor

// A registered member in the members list: the profile control (picture, pseudonym, region) and
// the contact button, whose caption follows the row's member also when the row is reused.
MemberRow {
    id: renderer

    required property string pseudo
    required property string photo
    required property string region
    required property string genre
    required property var record // handed to the screen

    IteminscritsRow {
        id: logic
        genre: renderer.genre
    }

    width: ListView.view ? ListView.view.width : implicitWidth
    membre: renderer.pseudo
    detail: renderer.region
    photoSource: renderer.photo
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
