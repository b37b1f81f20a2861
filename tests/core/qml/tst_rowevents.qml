import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 400
    height: 400

    property var heard: []

    ListView {
        id: liste
        anchors.fill: parent
        model: [{ pseudo: "zoe", region: "Bretagne" }, { pseudo: "max", region: "Alsace" }]
        EventTarget.onReceived: (event) => root.heard.push({ type: event.type, data: event.data })
        delegate: ButtonPerso {
            required property var modelData
            text: modelData.pseudo
            record: modelData
            onClicked: Events.dispatch(this, Events.CLICK_PROFIL, record)
        }
    }

    TestCase {
        name: "RowEvents"
        when: windowShown

        function test_rowButtonHandsItsDataToTheList() {
            tryVerify(() => liste.itemAtIndex(1) !== null)
            const button = liste.itemAtIndex(1)
            compare(button.record.pseudo, "max")
            button.clicked()
            compare(root.heard.length, 1)
            compare(root.heard[0].type, "click_profil")
            compare(root.heard[0].data.region, "Alsace")
        }

        function test_freshButtonCarriesAnEmptyObject() {
            const b = createTemporaryQmlObject("import Velunor; ButtonPerso {}", root)
            compare(Object.keys(b.record).length, 0)
        }

        // A child item inside the button goes among its children and leaves its record alone.
        function test_childItemKeepsTheRecord() {
            const b = createTemporaryQmlObject(
                "import QtQuick; import Velunor; ButtonPerso { record: ({ pseudo: 'zoe' }); Rectangle { objectName: 'badge' } }",
                root)
            compare(b.record.pseudo, "zoe")
            let found = false
            for (let i = 0; i < b.data.length; ++i)
                found = found || b.data[i].objectName === "badge"
            verify(found)
        }
    }
}
