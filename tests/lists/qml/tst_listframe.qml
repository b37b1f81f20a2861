import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 400

    readonly property string notice: "Le service ne répond pas pour le moment. Tirez la liste vers le bas pour réessayer."

    function members(n) {
        const rows = []
        for (let i = 0; i < n; ++i)
            rows.push({ pseudo: "m" + i, region: "Bretagne", photo: "", genre: "1" })
        return rows
    }
    function shown(item, text) {
        if (item.visible === false)
            return false
        if (item.text === text)
            return true
        for (let i = 0; i < item.children.length; ++i)
            if (shown(item.children[i], text))
                return true
        return false
    }

    Component {
        id: frameComponent
        ListFrame {
            width: root.width
            height: root.height
            emptyText: "Personne"
            delegate: Label {
                required property string pseudo
                required property string region
                width: ListView.view.width
                height: 40
                text: pseudo + " " + region
            }
        }
    }

    SignalSpy { id: refreshSpy; signalName: "refresh" }

    TestCase {
        name: "ListFrame"
        when: windowShown

        function init() {
            fixture.reset()
        }
        function make() {
            const frame = createTemporaryObject(frameComponent, root, { records: fixture.model() })
            refreshSpy.clear()
            refreshSpy.target = frame
            return frame
        }

        function test_aScrolledListStaysWhereItWasAfterTheNextAnswer() {
            const frame = make()
            fixture.setMembers(root.members(50))
            frame.positionViewAtIndex(30, ListView.Beginning)
            compare(frame.indexAt(10, frame.contentY + 1), 30)
            const thirtieth = frame.itemAtIndex(30)
            const contentY = frame.contentY

            const second = root.members(50)
            second[10].region = "Alsace"
            second.splice(45, 1)
            second.splice(40, 0, { pseudo: "nouveau", region: "Corse", photo: "", genre: "2" })
            fixture.setMembers(second)

            compare(frame.contentY, contentY)
            compare(frame.indexAt(10, frame.contentY + 1), 30)
            verify(frame.itemAtIndex(30) === thirtieth, "the delegate is kept")
            compare(thirtieth.pseudo, "m30")
            frame.positionViewAtIndex(10, ListView.Beginning)
            tryCompare(frame.itemAtIndex(10), "text", "m10 Alsace")
        }

        function test_busyThenEmptyThenFailedThenRows() {
            const frame = make()
            const busy = fixture.screenReader(frame).includes("indicateur Chargement de la liste")
            verify(busy, fixture.screenReader(frame))
            fixture.setMembers([])
            verify(root.shown(frame, "Personne"))
            verify(!fixture.screenReader(frame).includes("indicateur Chargement de la liste"))
            fixture.failMembers()
            verify(root.shown(frame, root.notice))
            verify(!root.shown(frame, "Personne"), "a failure is not an empty list")
            fixture.setMembers(root.members(2))
            verify(!root.shown(frame, root.notice))
            fixture.failMembers()
            verify(root.shown(frame, root.notice), "over the rows that stay")
            compare(frame.count, 2)
        }

        function test_pullingTheListDownAsksAgain_data() {
            return [
                { tag: "pulled far enough", distance: 200, asked: 1 },
                { tag: "barely moved", distance: 30, asked: 0 },
            ]
        }
        function test_pullingTheListDownAsksAgain(data) {
            const frame = make()
            fixture.failMembers()
            mousePress(frame, frame.width / 2, 20)
            for (let y = 20; y <= 20 + data.distance; y += 10)
                mouseMove(frame, frame.width / 2, y)
            mouseRelease(frame, frame.width / 2, 20 + data.distance)
            compare(refreshSpy.count, data.asked)
            compare(frame.refreshing, data.asked === 1)
            if (data.asked) {
                verify(!root.shown(frame, root.notice), "the pull is acknowledged")
                fixture.failMembers() // the next answer fails again: the notice is back
                verify(root.shown(frame, root.notice))
            }
        }

        function test_theNoticeButtonAsksAgain() {
            const frame = make()
            fixture.failMembers()
            verify(fixture.press(frame, "Réessayer"))
            compare(refreshSpy.count, 1)
        }
    }
}
