import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 400

    readonly property string notice: "Le service ne répond pas pour le moment. Cliquez sur « Réessayer » pour recharger la liste."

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

    function named(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = named(item.children[i], name)
            if (found)
                return found
        }
        return null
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

    // Member rows in a list shorter than the window: rows below it are still inside the window.
    Component {
        id: membersComponent
        ListFrame {
            width: root.width
            height: 200
            reuseItems: true
            delegate: Iteminscrits { }
        }
    }

    SignalSpy { id: refreshSpy; signalName: "refresh" }
    SignalSpy { id: profileSpy; signalName: "profileRequested" }

    TestCase {
        name: "ListFrame"
        when: windowShown

        function init() {
            fixture.reset()
        }
        function make(component) {
            const frame = createTemporaryObject(component || frameComponent, root,
                                                { records: fixture.model() })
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
            verify(root.shown(frame, root.notice), "above the rows that stay")
            compare(frame.count, 2)
        }

        // The rows a failure leaves stay the list's own: the notice takes none of their place.
        function test_theFailureNoticeLeavesTheRowsFree() {
            const frame = make(membersComponent)
            fixture.setMembers(root.members(5))
            wait(50)
            fixture.failMembers()
            wait(50)
            verify(root.shown(frame, root.notice))
            const first = frame.itemAtIndex(0)
            const profile = root.named(first, "profil")
            profileSpy.target = first
            profileSpy.clear()
            for (const y of [4, profile.height / 2, profile.height - 4]) {
                mouseClick(profile, profile.width / 2, y)
                wait(20)
            }
            compare(refreshSpy.count, 0)
            compare(profileSpy.count, 3)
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
