import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 400

    readonly property string notice: "Le service ne répond pas pour le moment. Cliquez sur «\u00a0Réessayer\u00a0» pour recharger la liste."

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
    Button { id: after; text: "Après"; Accessible.name: text }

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

        function test_onlyTheRowsShownAreExposed_data() {
            return [
                { tag: "a page of other members", first: 10, then: 3, at: 0 },
                { tag: "scrolled down a long page", first: 50, then: 50, at: 30 },
            ]
        }
        function test_onlyTheRowsShownAreExposed(data) {
            const frame = make(membersComponent)
            fixture.setMembers(root.members(data.first))
            wait(50) // the rows are made and drawn before the next answer, as they would be
            const next = root.members(data.then).map(
                row => Object.assign({}, row, { pseudo: (data.first === data.then ? "m" : "n") + row.pseudo.slice(1) }))
            fixture.setMembers(next)
            wait(50)
            frame.positionViewAtIndex(data.at, ListView.Beginning)
            wait(50)
            const expected = []
            for (let i = 0; i < frame.count; ++i) {
                const row = frame.itemAtIndex(i)
                if (row && row.y + row.height > frame.contentY && row.y < frame.contentY + frame.height)
                    expected.push("ligne " + next[i].pseudo + ", Bretagne")
            }
            verify(expected.length > 0)
            tryVerify(() => {
                const rows = fixture.showing(frame).filter(line => line.startsWith("ligne "))
                return JSON.stringify(rows.sort()) === JSON.stringify(expected.slice().sort())
            }, 1000, fixture.showing(frame).filter(line => line.startsWith("ligne ")).join(" | "))
            if (data.first !== data.then)
                verify(!fixture.press(frame, "Voir le profil de m0"), "a row of the last page")
        }

        // A row's last few pixels at the bottom edge (its dividing line) are not a row shown.
        function test_aSliverOfARowIsNotExposed() {
            const frame = make(membersComponent)
            fixture.setMembers(root.members(10))
            wait(50)
            const third = frame.itemAtIndex(3)
            frame.contentY = third.y + 4 - frame.height
            wait(50)
            tryVerify(() => fixture.showing(frame).includes("ligne m2, Bretagne"))
            verify(!fixture.showing(frame).includes("ligne m3, Bretagne"), fixture.showing(frame))
        }

        // Tab goes through the rows in their order, each scrolled into view first, and leaves the
        // list after its last row.
        function test_tabFollowsTheRowsIntoView() {
            const frame = make(membersComponent)
            fixture.setMembers(root.members(8))
            // Rows parked and reused in another order than the list's.
            frame.positionViewAtEnd()
            wait(20)
            frame.positionViewAtBeginning()
            wait(20)
            after.forceActiveFocus()
            for (let i = 0; i < 8; ++i) {
                for (const name of ["Voir le profil de m" + i, "Le contacter : m" + i]) {
                    keyClick(Qt.Key_Tab)
                    const focus = root.Window.activeFocusItem
                    compare(focus.Accessible.name, name, focus + " " + focus.text)
                    const top = focus.mapToItem(frame, 0, 0).y
                    verify(top >= 0 && top + focus.height <= frame.height, name + " in view at " + top)
                }
            }
            keyClick(Qt.Key_Tab)
            verify(root.Window.activeFocusItem === after, "past the last row")
            keyClick(Qt.Key_Backtab)
            compare(root.Window.activeFocusItem.Accessible.name, "Le contacter : m7")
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
