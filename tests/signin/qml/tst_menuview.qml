import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 800

    Component { id: view; MenuView { anchors.fill: parent } }

    TestCase {
        name: "MenuView"
        when: windowShown

        function init() {
            fixture.reset()
            fixture.open("menu")
        }

        function test_eightButtonsAndTheMailboxCount() {
            const page = createTemporaryObject(view, root)
            const names = fixture.names(page)
            for (const caption of ["En direct", "Chat", "Coups de coeur", "Boîte aux lettres", "Mon profil",
                                   "Les inscrits", "Mon compte", "Recherche"])
                verify(names.includes(caption), caption)
            verify(names.includes("Chargement du nombre de messages"))
            compare(fixture.unnamedControls(page), [])
            verify(fixture.reply("nombremessagesbal", '{"nbremessages":3}'))
            const bal = fixture.named(page, "Boîte aux lettres, 3 messages")
            verify(bal !== null)
            compare(bal.text, "Boîte aux lettres (3)")
            compare(fixture.named(page, "Chargement du nombre de messages"), null)
        }

        function test_failedCountShowsNoCount() {
            const page = createTemporaryObject(view, root)
            verify(fixture.fail("nombremessagesbal"))
            compare(fixture.named(page, "Chargement du nombre de messages"), null)
            verify(fixture.named(page, "Boîte aux lettres") !== null)
        }

        function test_buttonOpensItsArea() {
            const page = createTemporaryObject(view, root)
            mouseClick(fixture.named(page, "Mon compte"))
            compare(fixture.currentKind(), "compte")
        }
    }
}
