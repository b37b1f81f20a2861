import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A pair of exclusive choices under a label, that can change but never be cleared; code is the
// current choice's code. Each choice is named "label : choice" for a screen reader.
ColumnLayout {
    id: pair

    property string label
    property string code
    property string firstText: "Un homme"
    property string secondText: "Une femme"
    property string firstCode: "1"
    property string secondCode: "2"
    signal first()
    signal second()

    Layout.fillWidth: true
    Layout.topMargin: 6
    spacing: 0

    Label {
        text: pair.label
        font.pixelSize: 13
        opacity: 0.7
    }
    RowLayout {
        RadioButton {
            text: pair.firstText
            checked: pair.code === pair.firstCode
            Accessible.name: pair.label + " : " + pair.firstText.toLowerCase()
            onClicked: pair.first()
        }
        RadioButton {
            text: pair.secondText
            checked: pair.code === pair.secondCode
            Accessible.name: pair.label + " : " + pair.secondText.toLowerCase()
            onClicked: pair.second()
        }
    }
}
