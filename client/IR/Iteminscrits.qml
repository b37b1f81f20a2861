import QtQuick
import QtQuick.Controls
import Velunor

// A registered member in the members list: the profile control (picture, pseudonym, region) and
// the contact button, whose caption follows the row's member also when the row is reused.
MemberRow {
    id: renderer

    required property var record

    IteminscritsRow {
        id: logic
        row: renderer.record
    }

    width: ListView.view ? ListView.view.width : implicitWidth
    membre: logic.pseudo
    detail: logic.region
    photoSource: logic.photo
    onProfileRequested: Events.dispatch(renderer, Events.CLICK_PROFIL, renderer.record)

    actions: ActionButton {
        objectName: "contact"
        text: logic.contact
        font.capitalization: Font.MixedCase // the caption as written
        highlighted: true
        Accessible.name: text + " : " + logic.pseudo
        onClicked: Events.dispatch(renderer, Events.CLICK_CONTACT, renderer.record)
    }
}
