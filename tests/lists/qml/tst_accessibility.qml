import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 800

    function show(kind, data) {
        fixture.open(kind, data || {})
        return Qt.createComponent(ScreenStack.viewUrl(kind))
            .createObject(root, { width: root.width, height: root.height })
    }

    TestCase {
        name: "Accessibility"
        when: windowShown

        function init() { fixture.reset() }

        function test_passwordEntriesHaveTheirName_data() {
            return [ { tag: "sign-in", kind: "pagelogin" }, { tag: "registration", kind: "inscription" } ]
        }
        function test_passwordEntriesHaveTheirName(data) {
            const view = show(data.kind)
            const exposed = fixture.screenReader(view)
            verify(exposed.includes("saisie Mot de passe [mot de passe]"), exposed)
            verify(exposed.includes("saisie Pseudo"), exposed)
            view.destroy()
        }

        function test_lobbyRowHasAProfileButton() {
            const view = show("login")
            verify(fixture.reply("dialoguedirect", "<dialoguedirect><connecte><pseudo>Zoe</pseudo>"
                + "<photo></photo><region>Alsace</region><genre>2</genre></connecte></dialoguedirect>"))
            tryVerify(() => fixture.screenReader(view).includes("ligne Zoe, Alsace"))
            const exposed = fixture.screenReader(view)
            verify(exposed.includes("bouton Voir le profil de Zoe [action]"), exposed)
            verify(exposed.includes("bouton La contacter : Zoe [action]"), exposed)
            verify(fixture.press(view, "Voir le profil de Zoe"))
            compare(fixture.currentKind(), "voirprofil")
            view.destroy()
        }
    }
}
