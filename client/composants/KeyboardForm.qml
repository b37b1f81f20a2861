import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// A form's scrolling body: its rows in a column that the on-screen keyboard never hides, the
// focused entry kept in sight above the keyboard. A row that fills the height fills what the
// keyboard leaves (a message's text area).
Flickable {
    id: form

    default property alias rows: column.data
    property alias spacing: column.spacing
    property real margins: 16
    property real maxWidth: 480
    /// What follows the keyboard; its rectangle is set to stand for one where none runs.
    readonly property alias inset: inset

    objectName: "formulaire"
    clip: true
    contentWidth: width
    contentHeight: column.height + 2 * margins
    bottomMargin: inset.covered
    boundsBehavior: Flickable.StopAtBounds
    ScrollIndicator.vertical: ScrollIndicator { }

    KeyboardInset {
        id: inset
        view: form
    }

    ColumnLayout {
        id: column
        x: (form.width - width) / 2
        y: form.margins
        width: Math.min(form.width - 2 * form.margins, form.maxWidth)
        height: Math.max(implicitHeight, form.height - inset.covered - 2 * form.margins)
        spacing: 8
    }
}
