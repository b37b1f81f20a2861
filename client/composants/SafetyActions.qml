import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The two safety controls for a member, "Bloquer" and "Signaler", and the report's choice of
// reasons with an optional text. The screen's logic does the work.
RowLayout {
    id: actions
    property string pseudo
    property var motifs: []
    property bool busy: false
    signal bloquer()
    signal signaler(int motif, string texte)
    function ouvrirSignalement() { dialogue.open() }
    spacing: 8

    ActionButton {
        objectName: "bloquer"
        font.capitalization: Font.MixedCase
        Layout.fillWidth: true
        text: "Bloquer"
        enabled: !actions.busy
        Accessible.name: "Bloquer " + actions.pseudo
        onClicked: actions.bloquer()
    }
    ActionButton {
        objectName: "signaler"
        font.capitalization: Font.MixedCase
        Layout.fillWidth: true
        text: "Signaler"
        enabled: !actions.busy
        Accessible.name: "Signaler " + actions.pseudo
        onClicked: dialogue.open()
    }

    Dialog {
        id: dialogue
        objectName: "signalement"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 320, 360)
        modal: true
        title: "Signaler " + actions.pseudo
        property int choix: -1
        onOpened: { choix = -1; texte.text = "" }

        ColumnLayout {
            anchors.fill: parent
            spacing: 4
            Accessible.role: Accessible.Dialog
            Accessible.name: dialogue.title
            Label {
                text: "Pourquoi signalez-vous ce membre ?"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                Accessible.name: text
            }
            Repeater {
                model: actions.motifs
                onItemAdded: (index, item) => item.dialogue = dialogue
                delegate: RadioButton {
                    required property string modelData
                    required property int index
                    property var dialogue: null // the report dialog, which holds the choice
                    objectName: "motif" + index
                    text: modelData
                    checked: dialogue !== null && dialogue.choix === index
                    Accessible.name: "Motif : " + modelData
                    onClicked: if (dialogue) dialogue.choix = index
                }
            }
            TextArea {
                id: texte
                objectName: "texte"
                Layout.fillWidth: true
                Layout.preferredHeight: 80
                placeholderText: "Précisez si vous le souhaitez (facultatif)"
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                Accessible.name: "Précisions du signalement"
            }
            RowLayout {
                Layout.fillWidth: true
                Button {
                    Layout.fillWidth: true
                    text: "Annuler"
                    font.capitalization: Font.MixedCase
                    Accessible.name: "Annuler le signalement"
                    onClicked: dialogue.close()
                }
                Button {
                    objectName: "envoyersignalement"
                    Layout.fillWidth: true
                    text: "Envoyer"
                    font.capitalization: Font.MixedCase
                    highlighted: true
                    enabled: dialogue.choix >= 0
                    Accessible.name: "Envoyer le signalement"
                    onClicked: {
                        actions.signaler(dialogue.choix, texte.text)
                        dialogue.close()
                    }
                }
            }
        }
    }
}
