import QtQuick
import QtQuick.Controls
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 640

    // Builds the answer of a members page: genre 1, 2, 1, 2 … by turns.
    function page(pages, count, first) {
        let body = "<inscrits><page><nbrepage>" + pages + "</nbrepage><numero>1</numero></page>"
        for (let i = first || 0; i < (first || 0) + count; ++i)
            body += "<profil><pseudo>Membre" + i + "</pseudo><indice>" + (100 + i) + "</indice>"
                + "<photo></photo><region>Bretagne</region><genre>" + (1 + i % 2) + "</genre></profil>"
        return body + "</inscrits>"
    }
    readonly property string profil: '{"photoa":"","photob":"","photoc":"","photod":"","pays":"France",'
        + '"region":"Bretagne","ville":"Rennes","sex":"Elle","age":"30","origines":"Europeenne",'
        + '"religions":"agnostique","cheveuxx":"blond","yeuxx":"vert","tailles":"170","poidss":"60",'
        + '"fumeurs":"Non Fumeur","sportifs":"Sportif","interets":"Voyage","matrimoniales":"Celibataire",'
        + '"enfantss":"Sans enfants","professions":"<i>infirmière</i>","descriptions":"Calme"}'

    function show(kind, data) {
        fixture.open(kind, data || {})
        const component = Qt.createComponent(ScreenStack.viewUrl(kind))
        if (component.status !== Component.Ready)
            console.warn(component.errorString())
        return component.createObject(root, { width: root.width, height: root.height })
    }
    // What a member's choice in a drop-down list does: the row shown, then the signal.
    function pick(box, index) {
        box.currentIndex = index
        box.activated(index)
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
    function button(item, accessibleName) {
        return findBy(item, i => typeof i.clicked === "function" && i.text !== undefined
                                 && i.visible && i.Accessible.name === accessibleName)
    }
    function text(item, value) {
        return findBy(item, i => i.text === value && i.visible && i.textFormat !== undefined)
    }

    TestCase {
        name: "MembersViews"
        when: windowShown

        function init() {
            fixture.reset()
        }

        function test_membersListRowsAndPageButtons() {
            const view = show("lesinscrits")
            compare(view.title, "Voici les inscrits")
            verify(fixture.reply("inscrits", root.page(10, 3)))
            tryVerify(() => button(view, "La contacter : Membre1") !== null)
            verify(button(view, "Le contacter : Membre0"))
            verify(button(view, "Voir le profil de Membre2"))
            // Pages 1 to 6, the third in red.
            for (let n = 1; n <= 6; ++n)
                verify(button(view, "Page " + n), "page " + n)
            verify(!button(view, "Page 7"))
            compare(button(view, "Page 3").contentItem.color, Qt.color("red"))
            compare(button(view, "Page 1").contentItem.color, Qt.color("black"))
            compare(fixture.unnamedControls(view), [])
            button(view, "Page 5").clicked()
            compare(fixture.param("inscrits", "page"), "5")
            verify(button(view, "Page 8"))
            compare(button(view, "Page 5").contentItem.color, Qt.color("red"))

            button(view, "La contacter : Membre1").clicked()
            compare(fixture.param("nbremessages", "destinataire"), "Membre1")
            button(view, "Voir le profil de Membre2").clicked()
            compare(fixture.currentKind(), "voirprofil")
            compare(fixture.currentData().indice, "102")
            view.destroy()
        }

        // Rows are reused while the list scrolls: each shows its own member's caption.
        function test_reusedRowsFollowTheirMember() {
            const view = show("lesinscrits")
            verify(fixture.reply("inscrits", root.page(1, 40)))
            const list = find(view, "listeinscrits")
            tryVerify(() => list.count === 40)
            list.positionViewAtEnd()
            wait(50)
            tryVerify(() => button(view, "Le contacter : Membre38") !== null)
            verify(button(view, "La contacter : Membre39"))
            list.positionViewAtBeginning()
            wait(50)
            tryVerify(() => button(view, "Le contacter : Membre0") !== null)
            verify(button(view, "La contacter : Membre1"))
            view.destroy()
        }

        function test_filterPanel() {
            const view = show("lesinscrits")
            verify(fixture.reply("inscrits", root.page(4, 2)))
            const affiner = button(view, "Affiner la recherche")
            const right = affiner.mapToItem(view, affiner.width, 0).x
            verify(right <= view.width - 8, "a margin on the right: " + right)
            button(view, "Affiner la recherche").clicked()
            verify(find(view, "vgrouprecherche").visible)
            verify(!find(view, "vgroupinscrits").visible)
            compare(fixture.count("regionale"), 1)
            verify(fixture.reply("regionale", '[{"nom_region":"Bretagne","code_region":"53"},'
                                 + '{"nom_region":"Corse","code_region":"94"}]'))
            const regions = find(view, "regionaless")
            compare(regions.displayText, "Région")
            compare(regions.count, 2)
            // The member picks blond hair, then "Peu importe" for the eyes, and Corse.
            const cheveux = find(view, "cheveux")
            compare(cheveux.displayText, "Cheveux")
            root.pick(cheveux, 3)
            compare(cheveux.displayText, "Blond")
            const yeux = find(view, "yeux")
            root.pick(yeux, 2)
            root.pick(yeux, yeux.count - 1)
            compare(yeux.displayText, "Peu importe")
            root.pick(regions, 1)
            compare(regions.displayText, "Corse")
            find(view, "sansenfants").clicked()
            compare(fixture.unnamedControls(view), [])
            button(view, "Valider la recherche").clicked()
            verify(find(view, "vgroupinscrits").visible)
            compare(fixture.param("inscrits", "cheveuxx"), "3")
            compare(fixture.param("inscrits", "yeuxx"), "")
            compare(fixture.param("inscrits", "lesregions"), "94")
            compare(fixture.param("inscrits", "enfants"), "2")

            // Opened again: an empty answer keeps the regions and the one chosen.
            button(view, "Affiner la recherche").clicked()
            verify(fixture.reply("regionale", "[]"))
            compare(regions.count, 2)
            compare(regions.displayText, "Corse")
            button(view, "Retour à la liste").clicked()
            verify(find(view, "vgroupinscrits").visible)
            compare(fixture.count("inscrits"), 2)
            view.destroy()
        }

        function test_searchResults() {
            const view = show("recherche")
            compare(view.title, "Recherche")
            verify(fixture.reply("recuppseudo", '[{"genre":"1","photoa":"","pseudo":"Abel","indice":"7"},'
                                 + '{"genre":"2","photoa":"","pseudo":"<b>Berthe</b>","indice":"8"}]'))
            tryVerify(() => button(view, "La contacter : <b>Berthe</b>") !== null)
            const pseudo = button(view, "<b>Berthe</b>")
            verify(pseudo)
            compare(pseudo.contentItem.textFormat, Text.PlainText)
            // The pseudonym button does nothing.
            pseudo.clicked()
            compare(fixture.count("nbremessages"), 0)
            compare(fixture.currentKind(), "recherche")
            compare(button(view, "Le contacter : Abel").text, "Le contacter")
            compare(fixture.unnamedControls(view), [])
            button(view, "La contacter : <b>Berthe</b>").clicked()
            compare(fixture.param("nbremessages", "indicepseudo"), "8")
            verify(fixture.reply("nbremessages", '{"message":"zero"}'))
            compare(fixture.currentKind(), "contactbal")
            compare(fixture.currentData().pseudo, "<b>Berthe</b>")
            view.destroy()
        }

        function test_searchInput() {
            const view = show("recherche")
            const field = find(view, "tapepseudo")
            field.forceActiveFocus()
            keyClick(Qt.Key_R)
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_Return)
            compare(fixture.param("recuppseudo", "pseudo"), "ro")
            field.selectAll()
            keyClick(Qt.Key_Delete)
            button(view, "Rechercher").clicked()
            compare(fixture.alerts(), ["Votre recherche est vide"])
            view.destroy()
        }

        function test_profile() {
            const view = show("voirprofil", { pseudo: "Zoe" })
            compare(view.title, "Profil de Zoe")
            verify(fixture.reply("recupprofil", root.profil))
            tryVerify(() => text(view, "Elle a") !== null)
            verify(text(view, ": 30 ans"))
            verify(text(view, ": Rennes"))
            const profession = text(view, ": <i>infirmière</i>")
            verify(profession)
            compare(profession.textFormat, Text.PlainText)
            verify(findBy(view, i => i.Accessible.name === "Photo 4 de Zoe"))
            compare(fixture.unnamedControls(view), [])
            button(view, "Envoyer un coup de coeur à Zoe").clicked()
            compare(fixture.alerts(),
                    ["Pour envoyer un coup  de coeur vous devez uploader une photo à votre pseudo"])
            fixture.setPhotomembrea("3")
            button(view, "Envoyer un coup de coeur à Zoe").clicked()
            compare(fixture.param("requetecoupdecoeur", "pseudo"), "Zoe")
            button(view, "Retour").clicked()
            view.destroy()
        }

        function test_crushesAndVisits() {
            const view = show("coupdecoeur")
            compare(view.title, "Ceux qui ont Flashé sur toi")
            verify(fixture.reply("coupdefoudre", '[{"genrevisiteur":"1","pseudovisiteur":"Paul",'
                                 + '"datejour":"23/12/2026","heurejour":"19:40","image":"","indicevisiteur":"5"}]'))
            tryVerify(() => button(view, "Le  contacter : Paul") !== null)
            verify(text(view, "Paul\n a visité votre profil le \n23/12/2026 à 19:40"))
            for (const name of ["Son profil : Paul", "Le  contacter : Paul", "Supprimer : Paul"])
                compare(button(view, name).font.pixelSize, 13, name)
            compare(fixture.unnamedControls(view), [])
            button(view, "Son profil : Paul").clicked()
            compare(fixture.currentKind(), "voirprofil")
            compare(fixture.currentData().indice, "5")
            view.destroy()
        }
    }
}
