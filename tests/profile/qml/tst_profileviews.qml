import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 800

    Component { id: monprofilView; MonprofilView { anchors.fill: parent } }
    Component { id: editorView; ModificationprofilView { anchors.fill: parent } }

    TestCase {
        id: testCase
        name: "ProfileViews"
        when: windowShown

        function init() { fixture.reset() }

        function findByObjectName(item, name) {
            if (item.objectName === name)
                return item
            const children = item.data || []
            for (let i = 0; i < children.length; ++i) {
                const found = findByObjectName(children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // Texts shown under item, its hidden parts left out.
        function textsShown(item, out) {
            if (!item || !item.visible)
                return out
            if (typeof item.text === "string" && item.text.length > 0)
                out.push(item.text)
            for (let i = 0; i < item.children.length; ++i)
                textsShown(item.children[i], out)
            return out
        }

        function test_fileDialogInFrench() {
            fixture.open("monprofil")
            fixture.open("modificationprofil")
            const page = createTemporaryObject(editorView, root)
            const photo = String(fixture.photo())
            fixture.named(page, "Ajouter une photo").clicked()
            const dialog = findByObjectName(page, "photoFileDialog")
            dialog.currentFolder = photo.substring(0, photo.lastIndexOf("/"))
            tryCompare(dialog, "visible", true)
            // Qt's own captions and buttons, the photo's size and date: all French.
            tryVerify(() => textsShown(root.Overlay.overlay, []).includes("photo.jpg"))
            const shown = textsShown(root.Overlay.overlay, [])
            for (const text of ["Filtre", "Annuler", "Ouvrir"])
                verify(shown.includes(text), text + " in " + shown)
            verify(shown.some(text => /^\d+,\d+ Kio$/.test(text)), "a size in Kio in " + shown)
            verify(shown.some(text => /^\d\d\/\d\d\/\d{4} \d\d:\d\d$/.test(text)),
                   "a French date in " + shown)
            dialog.reject()
        }

        function test_profileWithItsSlotsAndALongDescription() {
            fixture.open("menu")
            fixture.open("monprofil")
            const page = createTemporaryObject(monprofilView, root)
            const longText = "Je suis une personne calme ".repeat(30) + "<b>gras</b>"
            verify(fixture.reply("recupprofil", JSON.stringify({ "nom_pays": "France",
                "description": longText, "photoa": "" })))
            verify(fixture.reply("photooupas", '{"photoa":1,"photob":0,"photoc":0,"photod":0}'))
            const names = fixture.names(page)
            for (const name of ["Retour au menu", "Voici Votre profil", "Photo a : Supprimer",
                                "Photo b : No photo", "Photo d : No photo", "Modifier mon profil",
                                "Pays : France", "Description : " + longText])
                verify(names.includes(name), name)
            compare(fixture.unnamedControls(page), [])
            compare(fixture.named(page, "Retour au menu").text, "\u2190") // as on every screen
            // The description wraps inside the page and is shown as typed.
            let shown = null
            const walk = (item) => {
                if (!item || !item.children)
                    return
                if (item.text === longText)
                    shown = item
                for (let i = 0; i < item.children.length; ++i)
                    walk(item.children[i])
            }
            walk(page)
            verify(shown !== null)
            compare(shown.textFormat, Text.PlainText)
            tryVerify(() => shown.width <= page.width && shown.lineCount > 3)

            fixture.named(page, "Photo a : Supprimer").clicked()
            verify(fixture.sent().includes("supprimerphotoa"))
            compare(fixture.alerts(), ["Votre photo a été supprimée"])
            compare(fixture.currentKind(), "monprofil")
        }

        function test_editorListsAndFileChooser() {
            fixture.open("monprofil")
            fixture.open("modificationprofil")
            const page = createTemporaryObject(editorView, root)
            const names = fixture.names(page)
            for (const name of ["Retour à mon profil", "Pseudo", "Mail", "Ville", "Code postal",
                                "Téléphone", "Description", "Année de naissance : Année de naissance",
                                "Religion : Religion", "Ajouter une photo", "Valider les modifications"])
                verify(names.includes(name), name)
            compare(fixture.unnamedControls(page), [])
            compare(fixture.named(page, "Pseudo").text, "Lucie")
            compare(fixture.named(page, "Retour à mon profil").text, "\u2190")

            // A list shows its chosen row.
            const religion = fixture.named(page, "Religion : Religion")
            religion.currentIndex = 8
            religion.activated(8)
            compare(religion.displayText, "agnostique")

            // Once a row is chosen the list's caption stays beside it: two lists can show
            // the same "gris" and still be told apart.
            for (const [caption, row, shown] of [["Taille en cm", 70, "170"],
                                                 ["Poids en kg", 25, "65"],
                                                 ["Couleur des cheveux", 5, "gris"],
                                                 ["Couleur des yeux", 5, "gris"]]) {
                const box = fixture.named(page, caption + " : " + caption)
                compare(textsShown(box.contentItem, []), [caption])
                box.currentIndex = row
                box.activated(row)
                compare(textsShown(box.contentItem, []), [caption, shown])
                verify(fixture.names(page).includes(caption + " : " + shown), caption)
            }

            // The photo button opens the file dialog; a cancelled one sends nothing.
            fixture.named(page, "Ajouter une photo").clicked()
            const dialog = findByObjectName(page, "photoFileDialog")
            verify(dialog !== null)
            tryCompare(dialog, "visible", true)
            compare(dialog.title, "Choisissez une photo")
            compare(dialog.nameFilters, ["JPEGs (*.jpg *.jpeg)"])
            dialog.reject()
            compare(fixture.sent().filter(n => n === "envoi").length, 0)

            fixture.named(page, "Ajouter une photo").clicked()
            tryCompare(dialog, "visible", true)
            // The member picks the file: the dialog announces it.
            dialog.selectedFile = fixture.photo()
            dialog.accepted()
            tryCompare(dialog, "visible", false)
            compare(fixture.param("envoi", "chiffre1"), "07")
            compare(fixture.param("envoi", "chiffre2"), "00")
            verify(fixture.names(page).includes("Envoi de la photo"))
            verify(fixture.reply("envoi", "ok"))
            compare(fixture.alerts(),
                ["Votre photo a bien été ajoutée ,elle sera visible par les connectés après validation"])

            fixture.named(page, "Retour à mon profil").clicked()
            compare(fixture.currentKind(), "monprofil")
        }
    }
}
