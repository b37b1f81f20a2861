import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 800

    property int frames: 0
    property Item view: null
    Connections {
        target: root.Window.window
        function onFrameSwapped() { root.frames++ }
    }

    readonly property string lobbyRows: "<dialoguedirect><reponseconnectes><nbreconnectes>2"
        + "</nbreconnectes></reponseconnectes><connecte><pseudo>Zoe</pseudo><photo></photo>"
        + "<region>Alsace</region><genre>2</genre></connecte><connecte><pseudo>Max</pseudo>"
        + "<photo></photo><region>Corse</region><genre>1</genre></connecte></dialoguedirect>"

    function show(kind, data) {
        fixture.open(kind, data || {})
        return Qt.createComponent(ScreenStack.viewUrl(kind))
            .createObject(root, { width: root.width, height: root.height })
    }
    TestCase {
        name: "RestingViews"
        when: windowShown

        function init() { fixture.reset() }
        function cleanup() {
            if (root.view)
                root.view.destroy()
        }

        function answer(steps) {
            for (const step of steps) {
                if (step.advance)
                    fixture.advance(step.advance)
                if (step.invoke)
                    verify(fixture.invoke(step.invoke), step.invoke)
                if (step.reply)
                    verify(fixture.reply(step.reply, step.body), step.reply)
            }
        }

        // A screen with its answers in draws no frame while nothing changes: not for an entry
        // holding the focus, nor for polls whose answers bring what is already shown.
        function test_drawsNothingWhileNothingChanges_data() {
            const count = { reply: "nbremessages", body: "{\"nombremessage\":\"3\"}" }
            const lobbyPoll = [ { advance: 2000 }, count,
                                { reply: "duoaccepte", body: "{\"duoaccepte\":0}" } ]
            return [
                { tag: "lobby, its list and counts asked again", kind: "login",
                  first: [ { reply: "dialoguedirect", body: root.lobbyRows } ].concat(lobbyPoll),
                  quiet: [ { invoke: "recharger", reply: "dialoguedirect", body: root.lobbyRows } ]
                      .concat(lobbyPoll) },
                { tag: "duo, waiting for the video", kind: "duoarea",
                  data: { duoaccepte: "2", destinataire: "Paul" }, first: [], quiet: [] },
                { tag: "live message, its entry focused", kind: "textarea",
                  data: { pseudo: "Paul" }, first: [], quiet: [] },
                { tag: "sign-in, an entry focused", kind: "pagelogin", focus: "Pseudo",
                  first: [], quiet: [] },
            ]
        }
        function test_drawsNothingWhileNothingChanges(data) {
            const view = root.view = show(data.kind, data.data)
            answer(data.first)
            if (data.focus) {
                const entry = fixture.named(view, data.focus)
                verify(entry, data.focus)
                entry.forceActiveFocus()
            }
            waitForRendering(view)
            wait(300) // the push of the view's first frames is over
            root.frames = 0
            answer(data.quiet)
            wait(1200) // past two turns of a blinking cursor
            compare(root.frames, 0)
        }
    }
}
