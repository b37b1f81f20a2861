import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 800

    readonly property string rows: "<dialoguedirect><reponseconnectes><nbreconnectes>2</nbreconnectes></reponseconnectes>"
        + "<connecte><pseudo>Paul</pseudo><photo></photo><region>Bretagne</region><genre>1</genre></connecte>"
        + "<connecte><pseudo>Zoe</pseudo><photo></photo><region>Alsace</region><genre>2</genre></connecte>"
        + "</dialoguedirect>"

    readonly property string notice: "Le service ne répond pas pour le moment. Cliquez sur «\u00a0Réessayer\u00a0» pour recharger la liste."

    Component { id: view; LoginView { anchors.fill: parent } }

    TestCase {
        name: "LoginView"
        when: windowShown

        function init() {
            fixture.reset()
            fixture.open("login")
        }

        function test_loadingThenMembers() {
            const page = createTemporaryObject(view, root)
            verify(fixture.named(page, "Chargement des membres connectés") !== null)
            verify(fixture.reply("dialoguedirect", root.rows))
            tryVerify(() => fixture.named(page, "Zoe, Alsace") !== null)
            compare(fixture.named(page, "Chargement des membres connectés"), null)
            const names = fixture.names(page)
            verify(names.includes("Paul, Bretagne"), names)
            verify(names.includes("Le contacter : Paul"), names)
            verify(names.includes("La contacter : Zoe"), names)
            verify(names.includes("2 membres connectés"), names)
            verify(names.includes("Menu") && names.includes("Mes messages"), names)
            compare(fixture.unnamedControls(page), [])
        }

        function test_rowEventsReachTheLobby_data() {
            return [
                { tag: "contact button", name: "La contacter : Zoe", kind: "contact" },
                { tag: "the row itself", name: "Zoe, Alsace", kind: "voirprofil" },
            ]
        }
        function test_rowEventsReachTheLobby(data) {
            const page = createTemporaryObject(view, root)
            verify(fixture.reply("dialoguedirect", root.rows))
            tryVerify(() => fixture.named(page, data.name) !== null)
            mouseClick(fixture.named(page, data.name))
            compare(fixture.currentKind(), data.kind)
        }

        function test_emptyOrFailedListSaysWhich_data() {
            const empty = "Aucun membre n'est connecté pour le moment."
            return [
                { tag: "no member", answer: true, shown: empty, hidden: root.notice },
                { tag: "failed request", answer: false, shown: root.notice, hidden: empty },
            ]
        }
        function test_emptyOrFailedListSaysWhich(data) {
            const page = createTemporaryObject(view, root)
            if (data.answer)
                verify(fixture.reply("dialoguedirect", "<dialoguedirect><reponseconnectes><nbreconnectes>0</nbreconnectes></reponseconnectes></dialoguedirect>"))
            else
                verify(fixture.fail("dialoguedirect"))
            tryVerify(() => fixture.named(page, data.shown) !== null)
            compare(fixture.named(page, data.hidden), null)
            compare(fixture.named(page, "Chargement des membres connectés"), null)
            verify(fixture.names(page).includes("0 membre connecté"))
        }

        function test_failedListIsAskedAgain() {
            const page = createTemporaryObject(view, root)
            verify(fixture.fail("dialoguedirect"))
            tryVerify(() => fixture.named(page, root.notice) !== null)
            mouseClick(fixture.named(page, "Réessayer"))
            compare(fixture.count("dialoguedirect"), 2)
            verify(fixture.reply("dialoguedirect", root.rows))
            tryVerify(() => fixture.named(page, "Zoe, Alsace") !== null)
            compare(fixture.named(page, root.notice), null)
        }
    }
}
