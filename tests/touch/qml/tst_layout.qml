import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 720

    Component { id: inscription; InscriptionView { anchors.fill: parent } }
    Component { id: pagelogin; PageloginView { anchors.fill: parent } }
    Component { id: login; LoginView { anchors.fill: parent } }
    Component { id: motdepasseoublie; MotdepasseoublieView { anchors.fill: parent } }
    Component { id: nouveaumotdepasse; NouveaumotdepasseView { anchors.fill: parent } }
    Component { id: menu; MenuView { anchors.fill: parent } }
    Component { id: compte; CompteView { anchors.fill: parent } }
    Component { id: contact; ContactView { anchors.fill: parent } }
    Component { id: textarea; TextareaView { anchors.fill: parent } }
    Component { id: messagedirectlive; MessagedirectliveView { anchors.fill: parent } }
    Component { id: liremesmessdirect; LiremesmessdirectView { anchors.fill: parent } }
    Component { id: textarearepondremessagedirectlive; TextarearepondremessagedirectliveView { anchors.fill: parent } }
    Component { id: plusdetroisdemandesduo; PlusdetroisdemandesduoView { anchors.fill: parent } }
    Component { id: duoarea; DuoareaView { anchors.fill: parent } }
    Component { id: onmedemandeenduo; OnmedemandeenduoView { anchors.fill: parent } }
    Component { id: chatroom2; Chatroom2View { anchors.fill: parent } }
    Component { id: lesinscrits; LesinscritsView { anchors.fill: parent } }
    Component { id: recherche; RechercheView { anchors.fill: parent } }
    Component { id: voirprofil; VoirprofilView { anchors.fill: parent } }
    Component { id: coupdecoeur; CoupdecoeurView { anchors.fill: parent } }
    Component { id: boiteauxlettres; BoiteauxlettresView { anchors.fill: parent } }
    Component { id: liremessagebal; LiremessagebalView { anchors.fill: parent } }
    Component { id: repondrebal; RepondrebalView { anchors.fill: parent } }
    Component { id: contactbal; ContactbalView { anchors.fill: parent } }
    Component { id: contactbalinscrits; ContactbalinscritsView { anchors.fill: parent } }
    Component { id: monprofil; MonprofilView { anchors.fill: parent } }
    Component { id: modificationprofil; ModificationprofilView { anchors.fill: parent } }

    readonly property var screens: [
        { kind: "inscription", view: inscription },
        { kind: "pagelogin", view: pagelogin },
        { kind: "login", view: login },
        { kind: "motdepasseoublie", view: motdepasseoublie },
        { kind: "nouveaumotdepasse", view: nouveaumotdepasse },
        { kind: "menu", view: menu },
        { kind: "compte", view: compte },
        { kind: "contact", view: contact },
        { kind: "textarea", view: textarea },
        { kind: "messagedirectlive", view: messagedirectlive },
        { kind: "liremesmessdirect", view: liremesmessdirect },
        { kind: "textarearepondremessagedirectlive", view: textarearepondremessagedirectlive },
        { kind: "plusdetroisdemandesduo", view: plusdetroisdemandesduo },
        { kind: "duoarea", view: duoarea },
        { kind: "onmedemandeenduo", view: onmedemandeenduo },
        { kind: "chatroom2", view: chatroom2 },
        { kind: "lesinscrits", view: lesinscrits },
        { kind: "recherche", view: recherche },
        { kind: "voirprofil", view: voirprofil },
        { kind: "coupdecoeur", view: coupdecoeur },
        { kind: "boiteauxlettres", view: boiteauxlettres },
        { kind: "liremessagebal", view: liremessagebal },
        { kind: "repondrebal", view: repondrebal },
        { kind: "contactbal", view: contactbal },
        { kind: "contactbalinscrits", view: contactbalinscrits },
        { kind: "monprofil", view: monprofil },
        { kind: "modificationprofil", view: modificationprofil }
    ]
    readonly property var sizes: [{ width: 360, height: 720 }, { width: 720, height: 360 }]

    TestCase {
        name: "Layout"
        when: windowShown

        function init() { fixture.reset() }
        function cleanup() {
            root.width = 360
            root.height = 720
        }

        function init_data() {
            const rows = []
            for (const size of root.sizes)
                for (const screen of root.screens)
                    rows.push({ tag: screen.kind + " " + size.width + "x" + size.height, screen: screen, size: size })
            return rows
        }

        // Logical pixels are device-independent: the density is the window's pixel ratio.
        function test_everyControlTakesAFinger(data) {
            root.width = data.size.width
            root.height = data.size.height
            fixture.open(data.screen.kind)
            const page = createTemporaryObject(data.screen.view, root)
            waitForRendering(page)
            compare(fixture.smallTargets(page, 48), [])
        }

        function test_theLayoutHolds(data) {
            root.width = data.size.width
            root.height = data.size.height
            fixture.open(data.screen.kind)
            const page = createTemporaryObject(data.screen.view, root)
            waitForRendering(page)
            compare(fixture.layoutFaults(page), [])
        }
    }
}
