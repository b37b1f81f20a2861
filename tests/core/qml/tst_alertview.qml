import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 1000
    height: 600

    Component {
        id: view
        AlertView { parent: root }
    }
    // The shell's window content: a focus scope that holds the screen and hosts one view per
    // open pop-up.
    Component {
        id: shell
        FocusScope {
            id: content
            anchors.fill: parent
            property alias views: views
            Instantiator {
                id: views
                model: AlertHost
                delegate: AlertView { parent: content }
            }
        }
    }
    Component {
        id: field
        TextField { width: 200 }
    }
    Component {
        id: label
        Label { }
    }
    TextMetrics { id: metrics }

    function findBy(item, test) {
        if (test(item))
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findBy(item.children[i], test)
            if (found)
                return found
        }
        return null
    }
    function visibleButtons(popup) {
        const out = []
        findBy(popup.contentItem, i => {
            if (i instanceof Button && i.visible)
                out.push(i)
            return false
        })
        return out
    }

    TestCase {
        name: "AlertView"
        when: windowShown

        function init() {
            fixture.closeAlerts()
        }

        // A click apart from the last one: two pop-ups' buttons share a place.
        function clickApart(button) {
            mouseClick(button, button.width / 2, button.height / 2, Qt.LeftButton, Qt.NoModifier,
                       Qt.styleHints.mouseDoubleClickInterval + 1)
        }

        // Answered before the view's deferred placing has run: the view goes, nothing opens.
        function test_closedBeforeItIsPlaced() {
            // Opening a view already torn down crashes the real window.
            failOnWarning("QQmlComponent: Cannot create a component in an invalid context")
            const content = createTemporaryObject(shell, root)
            fixture.alertOn(800, 480, 240, "android").titleWindowClosed()
            tryCompare(content.views, "count", 0)
            wait(50)
            fixture.alertOn(800, 480, 240, "android")
            tryVerify(() => content.views.count === 1 && content.views.objectAt(0).opened)
        }

        function test_tabletSlidesInFromBelow() {
            const popup = createTemporaryObject(view, root, { alert: fixture.alertOn(1024, 600, 160, "android") })
            tryVerify(() => popup.visible)
            const start = popup.y
            verify(start > root.height, "starts below the bottom edge")
            wait(200)
            verify(popup.y < start && popup.y > popup.targetY, "still moving after 200 ms")
            tryCompare(popup, "y", popup.targetY, 2000)
            compare(popup.x, (root.width - popup.width) / 2)
        }

        function test_smartphoneAppearsInPlace() {
            const popup = createTemporaryObject(view, root, { alert: fixture.alertOn(800, 480, 240, "android") })
            tryVerify(() => popup.visible)
            compare(popup.y, popup.targetY)
        }

        function test_okButtonCloses() {
            const alert = fixture.alertOn(800, 480, 240, "android")
            const popup = createTemporaryObject(view, root, { alert: alert })
            tryVerify(() => popup.visible)
            const spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'close' }", root)
            spy.target = alert
            popup.contentItem.children[2].children[2].clicked()
            compare(spy.count, 1)
        }

        function test_buttonsAreNamedAsShown_data() {
            return [
                { tag: "message", ok: true, captions: ["ok"] },
                { tag: "question", ok: false, captions: ["oui", "non"] },
            ]
        }
        function test_buttonsAreNamedAsShown(data) {
            const alert = fixture.alertOn(800, 480, 240, "android")
            alert.ok_bool = data.ok
            const popup = createTemporaryObject(view, root, { alert: alert })
            tryVerify(() => popup.opened)
            const buttons = visibleButtons(popup)
            compare(buttons.map(b => b.text), data.captions)
            compare(buttons.map(b => b.Accessible.name), data.captions)
        }

        // Markup in a pseudonym or a message shows as typed.
        function test_textsArePlain_data() {
            return [ { tag: "message", property: "message" }, { tag: "title", property: "titre" } ]
        }
        function test_textsArePlain(data) {
            const alert = fixture.alertOn(800, 480, 240, "android")
            alert[data.property] = "<b></b>"
            const popup = createTemporaryObject(view, root, { alert: alert })
            tryVerify(() => popup.opened)
            const label = findBy(popup.contentItem, // word joiners aside (see below)
                                 i => i instanceof Label && i.text.replace(/\u2060/g, "") === "<b></b>")
            verify(label)
            verify(label.contentWidth > 0, "the tags are shown, not read")
        }

        // A line breaks at a blank rather than inside a pseudonym, even where the line would
        // hold its start ("Jean-"); a word longer than a line is still broken, not cut off.
        function test_messageWrapsAtBlanks_data() {
            const start = "Vous avez dejà envoyé un coup de coeur à "
            return [ { tag: "hyphen", message: start + "Jean-Baptiste", fits: start + "Jean-" },
                     { tag: "too long", message: start + "Maximilien_de_la_Tour_du_Pin_1985" } ]
        }
        function test_messageWrapsAtBlanks(data) {
            const alert = fixture.alertOn(800, 480, 240, "android")
            alert.message = data.message
            metrics.font = createTemporaryObject(label, root).font
            metrics.text = data.fits || ""
            alert.width = data.fits ? Math.ceil(metrics.advanceWidth) + 2 * 16 + 2 : 200
            const popup = createTemporaryObject(view, root, { alert: alert })
            tryVerify(() => popup.opened)
            const body = findBy(popup.contentItem, i => i instanceof Label && i.lineCount > 1)
            compare(body.Accessible.name, alert.message)
            const laid = fixture.linesOf(body)
            compare(laid.lines.join(""), data.message)
            verify(laid.widest <= body.width, laid.widest + " > " + body.width)
            if (data.fits)
                compare(laid.lines[laid.lines.length - 1], "Jean-Baptiste")
        }

        function test_titleIsBold() {
            const popup = createTemporaryObject(view, root, { alert: fixture.alertOn(800, 480, 240, "android") })
            tryVerify(() => popup.opened)
            const title = findBy(popup.contentItem, i => i instanceof Label && i.text === "Attention")
            compare(title.fontInfo.family, "RobotoBold")
            compare(title.fontInfo.styleName, "Bold")
        }

        // The keys go back where they were when a pop-up closes, through the later pop-up first
        // when two are open; nothing below takes them meanwhile.
        function test_keysGoBackToTheControlThatHadThem() {
            const content = createTemporaryObject(shell, root)
            const input = createTemporaryObject(field, content)
            input.forceActiveFocus()
            fixture.alertOn(800, 480, 240, "android")
            fixture.alertOn(800, 480, 240, "android")
            const views = content.views
            tryVerify(() => views.count === 2 && views.objectAt(0).opened && views.objectAt(1).opened)
            const lower = views.objectAt(0)
            keyClick(Qt.Key_A)
            compare(input.text, "", "nothing below takes the keys")
            clickApart(visibleButtons(views.objectAt(1))[0])
            tryCompare(views, "count", 1)
            verify(lower.activeFocus, "the earlier pop-up has the keys again")
            clickApart(visibleButtons(lower)[0])
            tryCompare(views, "count", 0)
            keyClick(Qt.Key_B)
            compare(input.text, "b")
        }

        // The caller opened another screen behind the pop-up: the keys go to that screen.
        function test_keysGoToTheNextScreenWhenTheControlIsGone() {
            const content = createTemporaryObject(shell, root)
            const old = field.createObject(content)
            old.forceActiveFocus()
            fixture.alertOn(800, 480, 240, "android")
            tryVerify(() => content.views.count === 1 && content.views.objectAt(0).opened)
            const popup = content.views.objectAt(0)
            old.destroy()
            wait(0) // the covered screen is gone
            const next = createTemporaryObject(field, content, { focus: true })
            clickApart(visibleButtons(popup)[0])
            tryCompare(content.views, "count", 0)
            keyClick(Qt.Key_B)
            compare(next.text, "b")
        }
    }
}
