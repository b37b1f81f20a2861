import QtQuick
import QtQuick.Controls

// A button that carries the fields of the row it was made for. They are kept in `record`, not
// `data`: `data` is where an item's children go, so a child declared inside the button would
// replace them.
ActionButton {
    property var record: ({})
    Accessible.name: text
}
