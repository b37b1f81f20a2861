import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 200

    Component { id: renderer; CustomList_ItemRenderer { } }

    TestCase {
        name: "CustomList_ItemRenderer"
        when: windowShown

        function test_contactWordingByGender_data() {
            return [
                { tag: "1", row: { pseudo: "Paul", genre: "1" }, label: "Le contacter" },
                { tag: "3", row: { pseudo: "Paul", genre: "3" }, label: "Le contacter" },
                { tag: "2", row: { pseudo: "Zoe", genre: "2" }, label: "La contacter" },
                { tag: "empty", row: { pseudo: "Zoe", genre: "" }, label: "La contacter" },
                { tag: "absent", row: { pseudo: "Zoe" }, label: "La contacter" },
            ]
        }
        function test_contactWordingByGender(data) {
            const item = createTemporaryObject(renderer, root, { row: data.row })
            compare(findChild(item, "contact").text, data.label)
        }

        function test_reusedRendererFollowsItsCurrentRow() {
            const item = createTemporaryObject(renderer, root,
                { row: { pseudo: "Paul", genre: "1", region: "Bretagne", photo: "" } })
            item.row = { pseudo: "Zoe", genre: "2", region: "Alsace", photo: "" }
            compare(findChild(item, "contact").text, "La contacter")
            compare(item.Accessible.name, "Zoe, Alsace")
            compare(fixture.unnamedControls(item), [])
        }
    }
}
