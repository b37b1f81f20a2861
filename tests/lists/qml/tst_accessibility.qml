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

        // What a screen reader's press on a row's or a bar's button opens.
        function test_pressedThroughTheAccessibilityLayer_data() {
            return [
                { tag: "contact", kind: "login", operation: "dialoguedirect",
                  answer: "<dialoguedirect><connecte><pseudo>Zoe</pseudo><genre>2</genre></connecte></dialoguedirect>",
                  button: "La contacter : Zoe", opens: "contact" },
                { tag: "read", kind: "messagedirectlive", operation: "messages",
                  answer: "<messages><messagedirect><auteur>Zoe</auteur><message>Salut</message>"
                      + "<indice>4</indice></messagedirect></messages>",
                  button: "Lire : message de Zoe", opens: "liremesmessdirect" },
                { tag: "back", kind: "messagedirectlive", button: "Retour", opens: "login" },
                { tag: "menu tile", kind: "menu", button: "Mon compte", opens: "compte" },
            ]
        }
        function test_pressedThroughTheAccessibilityLayer(data) {
            const view = show(data.kind)
            if (data.operation)
                verify(fixture.reply(data.operation, data.answer))
            tryVerify(() => fixture.screenReader(view).some(line => line.includes(data.button)))
            verify(fixture.press(view, data.button))
            compare(fixture.currentKind(), data.opens)
            view.destroy()
        }
    }
}
