import QtQuick
import QtQuick.Controls

// A drop-down list of choice rows (an array of {label, value}, e.g. ChoiceLists.cheveux). It reports
// the value of the row the member picks; a selection set from code reports nothing.
ComboBox {
    id: box

    // What a screen reader says before the row shown, e.g. "Couleur des cheveux".
    required property string label
    // The value of the row the member picked: "" for a title row or "Peu importe".
    signal chosen(string value)

    textRole: "label"
    valueRole: "value"
    Accessible.name: box.label + " : " + box.displayText
    onActivated: (index) => box.chosen(box.valueAt(index))

    // Rows of the open list, each named by its label.
    delegate: MenuItem {
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        text: modelData.label
        highlighted: ListView.isCurrentItem
        Accessible.name: text
    }
}
