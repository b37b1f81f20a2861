import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 720

    Component { id: login; LoginView { anchors.fill: parent } }
    Component { id: lesinscrits; LesinscritsView { anchors.fill: parent } }
    Component { id: boiteauxlettres; BoiteauxlettresView { anchors.fill: parent } }
    Component { id: recherche; RechercheView { anchors.fill: parent } }

    // Each polled list, the request a pull sends, the answer that ends the opening load, and
    // whether the screen sends no second one while the first is awaited.
    readonly property var lists: [
        { kind: "login", view: login, op: "dialoguedirect", guarded: false },
        { kind: "lesinscrits", view: lesinscrits, op: "inscrits", guarded: false },
        { kind: "boiteauxlettres", view: boiteauxlettres, op: "recupmessage", opening: "[]", guarded: true },
        { kind: "recherche", view: recherche, op: "recuppseudo", guarded: true },
    ]

    // A first answer of n rows for each list.
    function rows(kind, n) {
        const out = []
        for (let i = 0; i < n; ++i)
            out.push(i)
        switch (kind) {
        case "login":
            return "<dialoguedirect><reponseconnectes><nbreconnectes>" + n + "</nbreconnectes></reponseconnectes>"
                + out.map(i => "<connecte><pseudo>M" + i + "</pseudo><photo></photo><region>Bretagne</region><genre>1</genre></connecte>").join("")
                + "</dialoguedirect>"
        case "lesinscrits":
            return "<inscrits><page><nbrepage>1</nbrepage><numero>1</numero></page>"
                + out.map(i => "<profil><pseudo>M" + i + "</pseudo><indice>" + (100 + i) + "</indice><photo></photo><region>Bretagne</region><genre>1</genre></profil>").join("")
                + "</inscrits>"
        case "boiteauxlettres":
            return JSON.stringify(out.map(i => ({ image: "", auteur: "M" + i, lecture: "lu", numero: String(i), indice: String(i), mailenvoyeur: "", genreenvoyeur: "1" })))
        case "recherche":
            return JSON.stringify(out.map(i => ({ genre: "1", photoa: "", pseudo: "M" + i, indice: String(i) })))
        }
    }

    // The page's list: its largest flickable item.
    function listOf(item) {
        let best = null
        for (let i = 0; i < item.children.length; ++i) {
            const inner = listOf(item.children[i])
            if (inner && (!best || inner.height > best.height))
                best = inner
        }
        if (item.visible && item.verticalOvershoot !== undefined && (!best || item.height > best.height))
            best = item
        return best
    }
    function hintShown(item) {
        if (!item.visible)
            return false
        if (item.text === "Relâchez pour actualiser")
            return true
        for (let i = 0; i < item.children.length; ++i)
            if (hintShown(item.children[i]))
                return true
        return false
    }

    TestCase {
        id: testCase
        name: "Pull"
        when: windowShown

        function init() { fixture.reset() }

        // A finger on the list, drawn down by `distance`; whether the hint showed on the way.
        function pull(list, distance) {
            const x = list.width / 2
            const y = 10
            const finger = touchEvent(list)
            finger.press(0, list, x, y).commit()
            let hinted = false
            for (let d = 10; d <= distance; d += 10) {
                finger.move(0, list, x, y + d).commit()
                wait(5)
                hinted = hinted || root.hintShown(list)
            }
            finger.release(0, list, x, y + distance).commit()
            tryVerify(() => !list.dragging)
            return hinted
        }

        function test_aFingerFlicksTheList_data() {
            return root.lists.map(list => ({ tag: list.kind, list: list }))
        }
        function test_aFingerFlicksTheList(data) {
            fixture.open(data.list.kind)
            const page = createTemporaryObject(data.list.view, root)
            verify(fixture.reply(data.list.op, root.rows(data.list.kind, 40)))
            const list = root.listOf(page)
            tryVerify(() => list.contentHeight > 2 * list.height, 2000, "rows longer than the list")
            const dragged = fixture.flickUp(list, list.width / 2, list.height - 20, 240) - list.originY
            verify(dragged > 0, "the list follows the finger")
            verify(list.flicking, "the list flicks on after the finger")
            tryVerify(() => !list.moving)
            // How far depends on the finger's speed, which a loaded machine slows.
            verify(list.contentY - list.originY > dragged,
                   "scrolled by " + (list.contentY - list.originY) + ", " + dragged + " with the finger")
        }

        function test_pullingPastTheThresholdAsksOnce_data() {
            const rows = []
            for (const list of root.lists) {
                rows.push({ tag: list.kind + " pulled far", list: list, distance: 300, asked: 1 })
                rows.push({ tag: list.kind + " barely pulled", list: list, distance: 40, asked: 0 })
            }
            return rows
        }
        function test_pullingPastTheThresholdAsksOnce(data) {
            fixture.open(data.list.kind)
            const page = createTemporaryObject(data.list.view, root)
            if (data.list.opening)
                verify(fixture.reply(data.list.op, data.list.opening))
            const list = root.listOf(page)
            verify(list, "a list")
            const before = fixture.count(data.list.op)
            compare(pull(list, data.distance), data.asked === 1, "the hint shows only past the threshold")
            verify(!root.hintShown(list), "no hint once let go")
            compare(fixture.count(data.list.op) - before, data.asked)
            if (!data.asked)
                return
            // A second pull before the answer: a screen that waits for it sends nothing more.
            pull(list, data.distance)
            compare(fixture.count(data.list.op) - before, data.list.guarded ? 1 : 2)
        }
    }
}
