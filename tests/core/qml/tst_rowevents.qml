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
            data: modelData
            onClicked: Events.dispatch(this, Events.CLICK_PROFIL, data)
        }
    }

    TestCase {
        name: "RowEvents"
        when: windowShown

        function test_rowButtonHandsItsDataToTheList() {
            tryVerify(() => liste.itemAtIndex(1) !== null)
            const button = liste.itemAtIndex(1)
            compare(button.data.pseudo, "max")
            button.clicked()
            compare(root.heard.length, 1)
            compare(root.heard[0].type, "click_profil")
            compare(root.heard[0].data.region, "Alsace")
        }

        function test_freshButtonCarriesAnEmptyObject() {
            const b = createTemporaryQmlObject("import Velunor; ButtonPerso {}", root)
            compare(Object.keys(b.data).length, 0)
        }
    }
}
