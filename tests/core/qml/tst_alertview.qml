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

    TestCase {
        name: "AlertView"
        when: windowShown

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
    }
}
