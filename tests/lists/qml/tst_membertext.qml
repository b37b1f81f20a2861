import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 640

    readonly property string longName: "Z".repeat(70)
    readonly property string longLine: "Bonjour, je voulais te dire que ".repeat(12) + "A".repeat(200) + " fin"

    function show(kind, data) {
        fixture.open(kind, data)
        return Qt.createComponent(ScreenStack.viewUrl(kind))
            .createObject(root, { width: root.width, height: root.height })
    }
    // Texts under item that do not fit their box or whose box passes the view's right edge.
    function cut(view, item) {
        let found = []
        if (!item.visible)
            return found
        if (item.contentWidth !== undefined && item.lineCount !== undefined && item.text) {
            const right = item.mapToItem(view, item.width, 0).x
            if (item.contentWidth > item.width + 1 || right > view.width + 1)
                found.push(item.text.substring(0, 30) + "… (" + Math.round(item.contentWidth)
                           + " in " + Math.round(item.width) + ", right edge " + Math.round(right) + ")")
        }
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(cut(view, item.children[i]))
        return found
    }

    TestCase {
        name: "MemberText"
        when: windowShown

        function init() { fixture.reset() }

        function test_longTextsStayWithinTheScreen_data() {
            const name = root.longName
            return [
                { tag: "reading", kind: "liremesmessdirect",
                  data: { auteur: name, message: root.longLine, photo: "" } },
                { tag: "answering", kind: "textarearepondremessagedirectlive",
                  data: { auteur: name, message: root.longLine } },
                { tag: "contact", kind: "contact", data: { pseudo: name, region: name } },
                { tag: "composing", kind: "textarea", data: { pseudo: name } },
                { tag: "three requests", kind: "plusdetroisdemandesduo", data: { pseudo: name },
                  operation: "troisdemandes", answer: "<troisdemandes><reponse1><photo></photo><destinataire>"
                      + name + "</destinataire></reponse1></troisdemandes>" },
                { tag: "messages", kind: "messagedirectlive", data: {}, operation: "messages",
                  answer: "<messages><messagedirect><auteur>" + name + "</auteur><message>" + root.longLine
                      + "</message><photo></photo><indice>1</indice></messagedirect></messages>" },
                { tag: "lobby", kind: "login", data: {}, operation: "dialoguedirect",
                  answer: "<dialoguedirect><connecte><pseudo>" + name + "</pseudo><photo></photo><region>"
                      + name + "</region><genre>1</genre></connecte></dialoguedirect>" },
            ]
        }
        function test_longTextsStayWithinTheScreen(data) {
            const view = show(data.kind, data.data)
            if (data.operation)
                verify(fixture.reply(data.operation, data.answer))
            waitForRendering(view)
            compare(root.cut(view, view), [])
            view.destroy()
        }

        function test_readingWrapsALongLine() {
            const view = show("liremesmessdirect", { auteur: "Zoe", message: root.longLine, photo: "" })
            waitForRendering(view)
            const message = findChild(view, "message")
            verify(message.lineCount > 5, message.lineCount)
            verify(message.width <= view.width)
            view.destroy()
        }
    }
}
