import QtQuick
import QtQuick.Controls

// A button that carries the fields of the row it was made for.
Button {
    property var data: ({})
    Accessible.name: text
}
