import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 800

    function waitForRendering(item) { test.waitForRendering(item) }
    function show(kind, data, w, h) {
        fixture.open(kind, data || {})
        const view = Qt.createComponent(ScreenStack.viewUrl(kind))
            .createObject(root, { width: w || root.width, height: h || root.height })
        waitForRendering(view)
        return view
    }
    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function members(from, to) {
        let xml = "<chatroom>"
        for (let i = from; i < to; ++i)
            xml += "<reponse><pseudo>m" + i + "</pseudo><photo></photo></reponse>"
        return xml + "</chatroom>"
    }
    function within(inner, outer) {
        const a = inner.mapToItem(root, 0, 0), b = outer.mapToItem(root, 0, 0)
        return a.x >= b.x - 0.5 && a.y >= b.y - 0.5 && a.x + inner.width <= b.x + outer.width + 0.5
            && a.y + inner.height <= b.y + outer.height + 0.5
    }

    TestCase {
        id: test
        name: "RoomViews"
        when: windowShown

        function init() { fixture.reset() }

        // A slot's caption says that no webcam shows: it is hidden while the slot's pictures come.
        function test_captionOnlyWithoutPicture() {
            const view = show("chatroom2")
            fixture.connectMedia()
            const slot = find(view, "uiC")
            const caption = find(slot, "legende")
            verify(caption.visible)
            compare(caption.text, "Pour voir un  \n correspondant cliquer  \n sur  son pseudo  \n  a gauche  puis  \n  cliquer ici")
            verify(fixture.reply("recuperationpseudo", members(0, 3)) === false) // not polled yet
            fixture.advance(3000)
            verify(fixture.reply("recuperationpseudo", members(0, 3)))
            const list = find(view, "listee")
            tryCompare(list, "count", 3)
            mouseClick(list.itemAtIndex(1))
            mouseClick(slot)
            const event = "play m1 nosound " + Math.round(slot.width) + "x" + Math.round(slot.height)
            compare(fixture.media()[fixture.media().length - 1], event)
            verify(fixture.reply("ilaunecamoupas", '{"ligne":1}'))
            compare(caption.text, "m1 \n n'a pas activé \n sa webcam")
            verify(caption.visible)
            verify(fixture.show(event, true))
            verify(!caption.visible)
            verify(!find(slot, "sansimage").visible)
            verify(fixture.show(event, false)) // the pictures stop: no frozen one
            verify(caption.visible)
            view.destroy()
        }

        function test_presenceListKeepsItsScroll() {
            const view = show("chatroom2")
            fixture.advance(3000)
            verify(fixture.reply("recuperationpseudo", members(0, 60)))
            const list = find(view, "listee")
            tryCompare(list, "count", 60)
            list.contentY = (list.contentHeight - list.height) / 2
            const position = list.contentY
            verify(position > 100)
            // One member leaves at the end, one arrives: the view does not jump.
            fixture.advance(3000)
            verify(fixture.reply("recuperationpseudo", members(0, 59)))
            fixture.advance(3000)
            verify(fixture.reply("recuperationpseudo", members(0, 58).replace("</chatroom>",
                "<reponse><pseudo>nouveau</pseudo><photo></photo></reponse></chatroom>")))
            compare(list.count, 59)
            compare(list.contentY, position)
            view.destroy()
        }

        function test_watchersPanel() {
            const view = show("chatroom2")
            fixture.advance(5000)
            verify(fixture.reply("quelpseudomematte", '[{"pseudo":"Zoe"}]'))
            const button = find(view, "essai")
            compare(button.text, "1 Personnes te mattent clique ici \n pour voir")
            mouseClick(button)
            verify(!find(view, "chat").visible)
            verify(find(view, "quimematte").visible)
            compare(find(view, "quitumatte").text, "Zoe\n")
            mouseClick(find(view, "retourchat"))
            verify(find(view, "chat").visible)
            view.destroy()
        }

        // The duo's areas and its conversation fit a phone's window and a desktop's.
        function test_duoLayout_data() {
            return [ { tag: "phone", w: 480, h: 800 }, { tag: "desktop", w: 1280, h: 800 } ]
        }
        function test_duoLayout(data) {
            const view = show("duoarea", { destinataire: "Paul", duoaccepte: "2" }, data.w, data.h)
            const partner = find(view, "uiD"), own = find(view, "uiC")
            const conversation = find(view, "textarea"), input = find(view, "textinput")
            verify(partner.width > data.w * 0.5 && partner.height > 200)
            verify(within(own, partner))
            verify(own.width < partner.width / 2)
            for (const item of [partner, conversation, input])
                verify(within(item, view), item.objectName)
            // Nothing overlaps the partner's video.
            const p = partner.mapToItem(root, 0, 0), c = conversation.mapToItem(root, 0, 0)
            verify(c.x >= p.x + partner.width || c.y >= p.y + partner.height)
            compare(find(partner, "avis").text, "En attente de la vidéo de Paul")
            mouseClick(find(view, "sortirduo"))
            compare(fixture.currentKind(), "login")
            verify(fixture.names().includes("quitterduo"))
            view.destroy()
        }
    }
}
