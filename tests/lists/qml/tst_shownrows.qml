import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 400

    // A list laid out in a plain Flickable, as the screens that build their rows in code have it.
    Component {
        id: flickComponent
        Flickable {
            id: flick
            width: root.width
            height: 200
            contentHeight: column.implicitHeight
            clip: true
            ShownRows { view: flick }
            Column {
                id: column
                width: parent.width
                Repeater {
                    model: 12
                    delegate: Button {
                        required property int index
                        width: column.width
                        height: 60
                        text: "Ligne " + index
                        Accessible.name: text
                    }
                }
            }
        }
    }
    Button { id: before; text: "Avant"; Accessible.name: text }

    TestCase {
        name: "ShownRows"
        when: windowShown

        function test_tabScrollsAFlickableToTheFocusedControl() {
            const flick = createTemporaryObject(flickComponent, root)
            before.forceActiveFocus()
            for (let i = 0; i < 12; ++i) {
                keyClick(Qt.Key_Tab)
                const focus = root.Window.activeFocusItem
                compare(focus.text, "Ligne " + i)
                tryVerify(() => focus.mapToItem(flick, 0, 0).y >= 0
                          && focus.mapToItem(flick, 0, focus.height).y <= flick.height,
                          1000, focus.text + " at " + focus.mapToItem(flick, 0, 0).y)
            }
            for (let i = 10; i >= 0; --i) {
                keyClick(Qt.Key_Backtab)
                const focus = root.Window.activeFocusItem
                compare(focus.text, "Ligne " + i)
                tryVerify(() => focus.mapToItem(flick, 0, 0).y >= 0, 1000, focus.text)
            }
        }
    }
}
