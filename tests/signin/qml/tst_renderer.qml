import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 200

    Component { id: renderer; CustomList_ItemRenderer { } }

    // The roles a list gives its rows, from a row of the answer.
    function roles(row) {
        return { pseudo: row.pseudo || "", photo: row.photo || "", region: row.region || "",
                 genre: row.genre || "", record: row }
    }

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
            const item = createTemporaryObject(renderer, root, root.roles(data.row))
            compare(findChild(item, "contact").text, data.label)
        }

        function test_reusedRendererFollowsItsCurrentRow() {
            const item = createTemporaryObject(renderer, root,
                root.roles({ pseudo: "Paul", genre: "1", region: "Bretagne", photo: "" }))
            const zoe = root.roles({ pseudo: "Zoe", genre: "2", region: "Alsace", photo: "" })
            for (const role in zoe)
                item[role] = zoe[role]
            compare(findChild(item, "contact").text, "La contacter")
            compare(item.Accessible.name, "Zoe, Alsace")
            compare(fixture.unnamedControls(item), [])
        }
    }
}
