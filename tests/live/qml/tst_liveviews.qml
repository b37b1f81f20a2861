import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 640

    readonly property string fourRows: "<messages>"
        + "<messagedirect><auteur>Paul</auteur><message>Paul vous a demande en duo</message>"
        + "<photo></photo><indice>0</indice></messagedirect>"
        + "<messagedirect><auteur>Lea</auteur><message>a ignore votre message</message>"
        + "<photo></photo><indice>8</indice></messagedirect>"
        + "<messagedirect><auteur>Max</auteur><message>Max a refuse votre demande de duo</message>"
        + "<photo></photo><indice>9</indice></messagedirect>"
        + "<messagedirect><auteur>Zoe</auteur><message>Bonjour&lt;br&gt;toi</message>"
        + "<photo></photo><indice>10</indice></messagedirect></messages>"

    // Opens a screen on the stack and builds its view, as the shell does.
    function show(kind, data) {
        fixture.open(kind, data || {})
        const component = Qt.createComponent(ScreenStack.viewUrl(kind))
        if (component.status !== Component.Ready)
            console.warn(component.errorString())
        return component.createObject(root, { width: root.width, height: root.height })
    }

    // The first item under item (itself included) for which test holds, depth first.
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

    TestCase {
        name: "LiveViews"
        when: windowShown

        function init() {
            fixture.reset()
        }

        function test_listShowsTheFourKindsAndHandsEventsUp() {
            const view = show("messagedirectlive")
            const list = find(view, "messagesconnectes")
            verify(list)
            compare(fixture.names(), ["messages"])
            verify(fixture.reply("messages", root.fourRows))
            tryCompare(list, "count", 4)
            const expected = [
                ["Demande de duo dePaul", "Refuser", "Accepter"],
                ["Lea a ignoré votre message", "Supprimer", "Supprimer"],
                ["Max a refuse votre demande de duo", "Effacer", "Effacer"],
                ["message de Zoe", "Ignorer", "Lire"]
            ]
            for (let i = 0; i < 4; ++i) {
                tryVerify(() => list.itemAtIndex(i) !== null)
                const row = list.itemAtIndex(i)
                compare(row.Accessible.name, expected[i][0])
                compare(find(row, "refuserouignorer").text, expected[i][1])
                compare(find(row, "lireouaccepter").text, expected[i][2])
                compare(find(row, "lireouaccepter").Accessible.name,
                        expected[i][2] + " : " + expected[i][0])
            }
            // The refusal: its operation first, then the event reloads the list.
            find(list.itemAtIndex(0), "refuserouignorer").clicked()
            compare(fixture.names(), ["messages", "refusduo"])
            compare(fixture.currentKind(), "messagedirectlive")
            view.destroy()
        }

        function test_readOpensTheMessageWithItsRow() {
            const view = show("messagedirectlive")
            const list = find(view, "messagesconnectes")
            verify(fixture.reply("messages", root.fourRows))
            tryVerify(() => list.itemAtIndex(3) !== null)
            find(list.itemAtIndex(3), "lireouaccepter").clicked()
            compare(fixture.currentKind(), "liremesmessdirect")
            compare(fixture.currentData().auteur, "Zoe")
            compare(fixture.currentData().message, "Bonjour<br>toi")
            view.destroy()
            const reading = show("liremesmessdirect", fixture.currentData())
            compare(find(reading, "message").text, "Bonjour\ntoi")
            verify(findButton(reading, "Répondre au message"))
            reading.destroy()
        }

        function test_busyThenEmptyList() {
            const view = show("messagedirectlive")
            const busy = findBy(view, i => i.Accessible.name === "Chargement des messages")
            verify(busy && busy.running)
            verify(fixture.reply("messages", "<messages/>"))
            verify(!busy.running)
            const empty = "Vous n'avez aucun message en direct pour le moment."
            verify(findBy(view, i => i.text === empty && i.visible))
            view.destroy()
        }

        function test_composeTakesTheFocusAndSendsTheText() {
            const view = show("textarea", { pseudo: "Paul" })
            const area = find(view, "area")
            tryVerify(() => area.activeFocus)
            compare(view.title, "Votre message  ci-dessous")
            area.text = "Salut"
            findButton(view, "Envoyer le message").clicked()
            compare(fixture.names(), ["areacontacter"])
            compare(fixture.alerts(), ["Votre message a bien ete envoyé"])
            compare(fixture.currentKind(), "login")
            view.destroy()
        }

        function test_limitScreenWaitsForItsRequests() {
            const view = show("plusdetroisdemandesduo", { pseudo: "Lea" })
            compare(view.title, "Vous ne pouvez pas demandez plus de trois duo")
            verify(!findBy(view, i => i.Accessible.name === "Retour" && i.visible), "no back control")
            verify(fixture.reply("troisdemandes", "<troisdemandes>"
                + "<reponse1><photo></photo><destinataire>Paul</destinataire><indicedestinataire>5</indicedestinataire></reponse1>"
                + "<reponse2><photo></photo><destinataire>Max</destinataire><indicedestinataire>6</indicedestinataire></reponse2>"
                + "<reponse3><photo></photo><destinataire>Zoe</destinataire><indicedestinataire>7</indicedestinataire></reponse3>"
                + "</troisdemandes>"))
            const abandon = findButton(view, "Abandonner la demande de duo à Max")
            verify(abandon)
            abandon.clicked()
            compare(fixture.names(), ["troisdemandes", "abandonduo", "demandeduolive"])
            compare(fixture.currentKind(), "login")
            view.destroy()
        }

        function test_everyScreenLoads_data() {
            return [
                { tag: "contact", kind: "contact", button: "Lui demander un duo" },
                { tag: "liremesmessdirect", kind: "liremesmessdirect", button: "Ignorer le message" },
                { tag: "reponse", kind: "textarearepondremessagedirectlive", button: "Envoyer la réponse" },
                { tag: "duoarea", kind: "duoarea", button: "" },
                { tag: "onmedemandeenduo", kind: "onmedemandeenduo", button: "" }
            ]
        }
        function test_everyScreenLoads(data) {
            const view = show(data.kind, { pseudo: "Paul", auteur: "Paul", message: "a<br>b" })
            verify(view, data.kind)
            compare(view.title.length > 0, true)
            if (data.button)
                verify(findButton(view, data.button), data.button)
            view.destroy()
        }
    }
}
