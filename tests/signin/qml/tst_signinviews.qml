import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 800

    Component { id: inscriptionView; InscriptionView { anchors.fill: parent } }
    Component { id: pageloginView; PageloginView { anchors.fill: parent } }
    Component { id: compteView; CompteView { anchors.fill: parent } }

    function type(item, text) {
        item.forceActiveFocus()
        for (const c of text)
            testCase.keyClick(c === " " ? Qt.Key_Space : c)
    }

    TestCase {
        id: testCase
        name: "SigninViews"
        when: windowShown

        function init() { fixture.reset() }

        function test_registrationFormIsNamed() {
            fixture.open("inscription")
            const page = createTemporaryObject(inscriptionView, root)
            const names = fixture.names(page)
            for (const name of ["Pseudo", "Mot de passe", "Vous êtes : un homme", "Vous êtes : une femme",
                                "Vous recherchez : un homme", "Vous recherchez : une femme",
                                "Année de naissance", "Code postal", "Ville", "Valider mon inscription",
                                "Déjà inscrit ? Se connecter"])
                verify(names.includes(name), name)
            compare(fixture.unnamedControls(page), [])
        }

        function test_cityShowsItsHyphensAndTheCheckItsMessage() {
            fixture.open("inscription")
            const page = createTemporaryObject(inscriptionView, root)
            const ville = fixture.named(page, "Ville")
            root.type(ville, "a b c d e f")
            fixture.named(page, "Valider mon inscription").clicked()
            compare(ville.text, "a-b-c-d-e f")
            compare(fixture.alerts(), ["Votre pseudo est vide"])
        }

        function test_choicesSetTheCodes() {
            fixture.open("inscription")
            const page = createTemporaryObject(inscriptionView, root)
            const femme = fixture.named(page, "Vous êtes : une femme")
            mouseClick(femme)
            verify(femme.checked)
            mouseClick(fixture.named(page, "Vous êtes : un homme"))
            verify(!femme.checked)
        }

        function test_refusedSignInShowsTheNotice() {
            fixture.open("pagelogin")
            const page = createTemporaryObject(pageloginView, root)
            compare(page.title, "Velunor")
            const notice = findChild(page, "vgrouppseudoinvalid")
            verify(!notice.visible)
            root.type(fixture.named(page, "Pseudo"), "Lucie")
            fixture.named(page, "Se connecter").clicked()
            verify(fixture.named(page, "Connexion en cours") !== null)
            verify(fixture.reply("loginpseudo", '{"valider":0}'))
            verify(notice.visible)
            compare(fixture.named(page, "Connexion en cours"), null)
            compare(fixture.named(page, "Pseudo").text, "Lucie")
            compare(fixture.unnamedControls(page), [])
        }

        function test_accountScreenGoesBackToTheMenu() {
            fixture.open("menu")
            fixture.open("compte")
            const page = createTemporaryObject(compteView, root)
            compare(page.title, "Votre Compte")
            verify(fixture.names(page).includes("Pseudo : non renseigné"))
            mouseClick(fixture.named(page, "Retour au menu"))
            compare(fixture.currentKind(), "menu")
        }
    }
}
