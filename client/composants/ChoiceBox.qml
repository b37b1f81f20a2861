import QtQuick
import QtQuick.Controls

// A drop-down list of choice rows (an array of {label, value}, e.g. ChoiceLists.cheveux). It reports
// the value of the row the member picks; a selection set from code reports nothing.
ComboBox {
    id: box

    // What the list is for, e.g. "Couleur des cheveux": said by a screen reader before the row
    // shown, and shown small above that row, so that "170" or "gris" still tells what it is.
    required property string label
    // The value of the row the member picked: "" for a title row or "Peu importe".
    signal chosen(string value)
    // The caption goes without saying while the box shows it as its text.
    readonly property bool captionShown: box.displayText !== box.label

    textRole: "label"
    valueRole: "value"
    topInset: 2
    bottomInset: 2
    // A finger's size, whatever the style's own.
    implicitHeight: Math.max(48, implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    Accessible.name: box.label + " : " + box.displayText
    onActivated: (index) => box.chosen(box.valueAt(index))

    contentItem: CaptionedRow {
        caption: box.label
        captionShown: box.captionShown
        value: box.displayText
        font: box.font
    }

    // Rows of the open list, each named by its label.
    delegate: MenuItem {
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        text: modelData.label
        highlighted: ListView.isCurrentItem
        Accessible.name: text
    }

    // The row shown, with the list's caption small above it when captionShown.
    component CaptionedRow: Item {
        id: row
        property string caption
        property bool captionShown
        property string value
        property font font

        implicitWidth: Math.max(small.implicitWidth, shown.implicitWidth) + small.x
        implicitHeight: small.implicitHeight + shown.implicitHeight + 8

        Label {
            id: small
            x: 12
            y: 4
            width: row.width - x
            visible: row.captionShown
            text: row.caption
            textFormat: Text.PlainText
            font.pixelSize: 11
            opacity: 0.7
            elide: Text.ElideRight
            Accessible.ignored: true // the box's own name says it
        }
        Label {
            id: shown
            x: small.x
            y: row.captionShown ? small.y + small.height : (row.height - height) / 2
            width: small.width
            text: row.value
            textFormat: Text.PlainText
            font: row.font
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
}
