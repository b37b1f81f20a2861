import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 640

    readonly property string twoMails: '[{"image":"","auteur":"Paul","lecture":"Reçu le 23/12/2026 à 19:40, non lu",'
        + '"numero":"5","indice":"31","mailenvoyeur":"","genreenvoyeur":"1"},'
        + '{"image":"","auteur":"<b>Zoe</b>","lecture":"lu","numero":"8","indice":"12","mailenvoyeur":"",'
        + '"genreenvoyeur":"2"}]'

    // Opens a screen on the stack and builds its view, as the shell does.
    function show(kind, data) {
        fixture.open(kind, data || {})
        const component = Qt.createComponent(ScreenStack.viewUrl(kind))
        if (component.status !== Component.Ready)
            console.warn(component.errorString())
        return component.createObject(root, { width: root.width, height: root.height })
    }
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
    function find(item, name) {
        return findBy(item, i => i.objectName === name)
    }
    function findButton(item, accessibleName) {
        return findBy(item, i => typeof i.clicked === "function" && i.text !== undefined
                                 && i.Accessible.name === accessibleName)
    }
    function findText(item, text) {
        return findBy(item, i => i.text === text && i.visible)
    }

    TestCase {
        name: "MailViews"
        when: windowShown

        function init() {
            fixture.reset()
        }

        function test_mailboxBlocksAndTheirButtons() {
            const view = show("boiteauxlettres")
            compare(view.title, "Votre boite aux lettres")
            compare(fixture.names(), ["recupmessage"])
            verify(fixture.reply("recupmessage", root.twoMails))
            // A pseudonym with markup is shown as its characters.
            const legende = findText(view, "Message de <b>Zoe</b>\n \nlu")
            verify(legende)
            compare(legende.textFormat, Text.PlainText)
            verify(findBy(view, i => i.Accessible.name === "Message de Paul"))
            const lire = findButton(view, "Lire le message de Paul")
            verify(lire)
            compare(lire.text, "Lire")
            verify(findButton(view, "Son profil : Paul"))
            verify(findButton(view, "Supprimer le message de <b>Zoe</b>"))
            lire.clicked()
            compare(fixture.currentKind(), "liremessagebal")
            compare(fixture.currentData().numero, "5")
            compare(fixture.currentData().genreauteur, "1")
            view.destroy()
        }

        function test_emptyMailboxLine() {
            const view = show("boiteauxlettres")
            const line = "Vous n'avez pas encore reçu de messages dans votre boites aux lettres"
            verify(!findText(view, line))
            verify(fixture.reply("recupmessage", "{}"))
            verify(findText(view, line))
            verify(!findButton(view, "Lire"))
            view.destroy()
        }

        function test_readingShowsPlainText() {
            const view = show("liremessagebal", { indice: "31", pseudo: "Paul", numero: "5" })
            compare(view.title, "Message de Paul")
            verify(fixture.reply("infomessage",
                '{"message":"Bonjour<br>voir <a href=\\"http://x\\">ici</a><img src=\\"http://x/y.png\\">","photoa":""}'))
            const message = find(view, "message")
            compare(message.text, "Bonjour\nvoir <a href=\"http://x\">ici</a><img src=\"http://x/y.png\">")
            compare(message.textFormat, Text.PlainText)
            findButton(view, "Répondre au message").clicked()
            compare(fixture.currentKind(), "repondrebal")
            compare(fixture.currentData().indice, "31")
            view.destroy()
        }

        function test_composeFocusSendAndEmpty() {
            const view = show("contactbalinscrits", { pseudo: "Hugo", genre: "1" })
            compare(view.title, "Écrire à Hugo")
            const area = find(view, "area")
            tryVerify(() => area.activeFocus)
            findButton(view, "Envoyer le message").clicked()
            compare(fixture.alerts(), ["Vous ne pouvez pas envoyer de message vide"])
            compare(fixture.names(), [])
            area.text = "Salut Hugo"
            findButton(view, "Envoyer le message").clicked()
            compare(fixture.names(), ["envoimessage"])
            compare(fixture.alerts()[1], "Votre message a bien ete envoyé")
            view.destroy()
        }

        function test_failedMailComesBackInTheArea() {
            fixture.open("recherche")
            const view = show("contactbal", { pseudo: "Zoe", indice: "8" })
            find(view, "area").text = "Ne me perds pas"
            findButton(view, "Envoyer le message").clicked()
            view.destroy()
            verify(fixture.fail("lecontacterbal"))
            fixture.pressYes()
            compare(fixture.currentKind(), "contactbal")
            const component = Qt.createComponent(ScreenStack.viewUrl("contactbal"))
            const again = component.createObject(root, { width: root.width, height: root.height })
            compare(find(again, "area").text, "Ne me perds pas")
            again.destroy()
        }

        function test_answerShowsBusyUntilItsResult() {
            const view = show("repondrebal", { indice: "31", pseudo: "Paul" })
            compare(view.title, "Répondre à Paul")
            find(view, "area").text = "Merci"
            findButton(view, "Envoyer le message").clicked()
            const busy = findBy(view, i => i.Accessible.name === "Envoi en cours")
            verify(busy.running)
            compare(fixture.alerts(), [])
            verify(fixture.reply("repondrebals", '{"ok":1}'))
            compare(fixture.alerts(), ["Votre message a bien été envoyé à Paul"])
            compare(fixture.currentKind(), "boiteauxlettres")
            view.destroy()
        }
    }
}
