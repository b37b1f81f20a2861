import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 640

    // A one-pixel PNG.
    readonly property string picture: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="
    readonly property string missing: "file:///nonexistent/velunor/zoe.jpg"

    Component { id: photoComponent; MemberPhoto { membre: "Zoe" } }

    function show(kind, data) {
        fixture.open(kind, data || {})
        return Qt.createComponent(ScreenStack.viewUrl(kind))
            .createObject(root, { width: root.width, height: root.height })
    }
    // The silhouettes under item that are shown.
    function silhouettes(item) {
        let shown = 0
        if (item.objectName === "silhouette" && item.visible)
            ++shown
        for (let i = 0; i < item.children.length; ++i)
            shown += silhouettes(item.children[i])
        return shown
    }

    TestCase {
        name: "MemberPhoto"
        when: windowShown

        function init() { fixture.reset() }

        function test_silhouetteUnlessThePictureLoads_data() {
            return [
                { tag: "no address", source: "", silhouette: true },
                { tag: "missing file", source: root.missing, silhouette: true },
                { tag: "a picture", source: root.picture, silhouette: false },
            ]
        }
        function test_silhouetteUnlessThePictureLoads(data) {
            const photo = createTemporaryObject(photoComponent, root, { source: data.source })
            tryVerify(() => photo.children[1].status !== Image.Loading)
            compare(root.silhouettes(photo), data.silhouette ? 1 : 0)
            compare(photo.Accessible.name, "Photo de Zoe")
        }

        function test_lobbyRowWhosePhotoFails() {
            const view = show("login")
            verify(fixture.reply("dialoguedirect", "<dialoguedirect><connecte><pseudo>Zoe</pseudo>"
                + "<photo>" + root.missing + "</photo><region>Alsace</region><genre>2</genre>"
                + "</connecte></dialoguedirect>"))
            tryVerify(() => root.silhouettes(view) === 1)
            view.destroy()
        }

        function test_threeRequestsWhosePhotosFail() {
            const view = show("plusdetroisdemandesduo", { pseudo: "Lea" })
            let answer = "<troisdemandes>"
            for (const n of [1, 2, 3])
                answer += "<reponse" + n + "><photo>" + root.missing + "</photo><destinataire>M" + n
                    + "</destinataire><indicedestinataire>" + n + "</indicedestinataire></reponse" + n + ">"
            verify(fixture.reply("troisdemandes", answer + "</troisdemandes>"))
            tryVerify(() => root.silhouettes(view) === 3)
            view.destroy()
        }
    }
}
