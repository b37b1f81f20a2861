import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 400
    height: 600

    ChoiceBox {
        id: box
        width: 300
        label: "Couleur des cheveux"
        model: ChoiceLists.cheveux
    }

    SignalSpy {
        id: chosen
        target: box
        signalName: "chosen"
    }

    TestCase {
        name: "ChoiceBox"
        when: windowShown

        function init() {
            box.popup.close()
            box.currentIndex = 0
            chosen.clear()
        }

        function test_showsTheTitleRowWithItsAccessibleName() {
            compare(box.displayText, "Cheveux")
            compare(box.currentValue, "")
            compare(box.Accessible.name, "Couleur des cheveux : Cheveux")
        }

        function test_selectionFromCodeReportsNothing() {
            box.currentIndex = 3
            compare(box.currentValue, "3")
            compare(box.Accessible.name, "Couleur des cheveux : Blond")
            box.model = ChoiceLists.yeux
            box.model = ChoiceLists.cheveux
            compare(chosen.count, 0)
        }

        function test_pickInThePopupReportsTheRowsValue_data() {
            return [
                { tag: "Roux", row: 4, value: "4" },
                { tag: "Peu importe", row: 9, value: "" },
                { tag: "title row", row: 0, value: "" },
            ]
        }
        function test_pickInThePopupReportsTheRowsValue(data) {
            box.currentIndex = 2
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            const list = box.popup.contentItem
            list.positionViewAtIndex(data.row, ListView.Contain)
            let row = null
            tryVerify(() => (row = list.itemAtIndex(data.row)) !== null)
            compare(row.Accessible.name, box.textAt(data.row))
            mouseClick(row)
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0], data.value)
            compare(box.currentIndex, data.row)
        }

        function test_keyboardChangeReportsTheNewValue() {
            box.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0], "1")
        }
    }
}
