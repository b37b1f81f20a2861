import QtQuick
import QtTest
import Velunor

Item {
    id: root
    width: 480
    height: 1400

    Component { id: compteView; CompteView { anchors.fill: parent } }
    Component { id: pageloginView; PageloginView { anchors.fill: parent } }
    Component { id: oublieView; MotdepasseoublieView { anchors.fill: parent } }
    Component { id: nouveauView; NouveaumotdepasseView { anchors.fill: parent } }

    function type(item, text) {
        item.forceActiveFocus()
        for (const c of text)
            testCase.keyClick(c)
    }

    TestCase {
        id: testCase
        name: "AccountViews"
        when: windowShown

        function init() { fixture.reset() }

        function openAccount() {
            fixture.open("menu")
            fixture.open("compte")
            return createTemporaryObject(compteView, root)
        }

        function test_accountControlsAreNamed() {
            const page = openAccount()
            const names = fixture.names(page)
            for (const name of ["Retour au menu", "Changer de mot de passe", "Mot de passe actuel",
                                "Nouveau mot de passe", "Nouveau mot de passe, une seconde fois",
                                "Se déconnecter de tous les appareils", "Télécharger mes données",
                                "Mot de passe, pour confirmer la suppression", "Supprimer mon compte",
                                "Membres bloqués"])
                verify(names.includes(name), name)
            compare(fixture.unnamedControls(page), [])
            // The blocked members come below the account's controls.
            verify(names.indexOf("Membres bloqués") > names.indexOf("Supprimer mon compte"))
        }

        function test_passwordChangeShowsItsWorkAndItsAnswer() {
            const page = openAccount()
            root.type(fixture.named(page, "Mot de passe actuel"), "vieux1")
            root.type(fixture.named(page, "Nouveau mot de passe"), "Neuf22")
            root.type(fixture.named(page, "Nouveau mot de passe, une seconde fois"), "Neuf22")
            const button = fixture.named(page, "Changer de mot de passe")
            mouseClick(button)
            compare(fixture.param("changermotdepasse", "ancien"), "vieux1")
            compare(fixture.param("changermotdepasse", "nouveau"), "Neuf22")
            verify(fixture.named(page, "Changement du mot de passe…") !== null)
            verify(!button.enabled)
            verify(fixture.reply("changermotdepasse", '{"ok":0,"erreur":"ancien"}'))
            compare(fixture.alerts(), ["Votre mot de passe actuel est incorrect."])
            compare(fixture.named(page, "Changement du mot de passe…"), null)
            verify(button.enabled)
            compare(fixture.named(page, "Nouveau mot de passe").text, "Neuf22")
        }

        function test_exportAsksWhereThenSaves() {
            const page = openAccount()
            const dialog = findChild(page, "exportFileDialog")
            verify(!dialog.visible)
            mouseClick(fixture.named(page, "Télécharger mes données"))
            verify(dialog.visible)
            compare(String(dialog.selectedFile).split("/").pop(), "velunor-donnees.zip")
            compare(fixture.count("exportdonnees"), 0)
            // The member's choice, as the dialog reports it.
            dialog.selectedFile = "file:///tmp/mes-donnees.zip"
            dialog.accepted()
            compare(fixture.saveTo("exportdonnees"), "/tmp/mes-donnees.zip")
            verify(fixture.named(page, "Préparation et téléchargement de vos données…") !== null)
            verify(fixture.fail("exportdonnees", 429))
            compare(fixture.alerts(), ["Vous avez déjà demandé vos données il y a peu. Réessayez dans une heure."])
        }

        function test_deletionAsksThenSignsOut() {
            const page = openAccount()
            root.type(fixture.named(page, "Mot de passe, pour confirmer la suppression"), "secret9")
            mouseClick(fixture.named(page, "Supprimer mon compte"))
            verify(fixture.answer(true))
            compare(fixture.param("supprimercompte", "passe"), "secret9")
            verify(fixture.reply("supprimercompte", '{"ok":1}'))
            tryVerify(() => fixture.currentKind() === "pagelogin")
            compare(fixture.alerts(), ["Votre compte a été supprimé. Au revoir\u00a0!"])
        }

        function test_forgottenPasswordFromSignIn() {
            fixture.open("inscription")
            fixture.open("pagelogin")
            const signIn = createTemporaryObject(pageloginView, root)
            root.type(fixture.named(signIn, "Pseudo"), "Lucie")
            mouseClick(fixture.named(signIn, "Mot de passe oublié ?"))
            compare(fixture.currentKind(), "motdepasseoublie")
            signIn.destroy()

            const first = createTemporaryObject(oublieView, root)
            compare(fixture.unnamedControls(first), [])
            compare(fixture.named(first, "Pseudo ou adresse e-mail").text, "Lucie")
            mouseClick(fixture.named(first, "Recevoir un code"))
            compare(fixture.param("motdepasseoublie", "identifiant"), "Lucie")
            verify(fixture.reply("motdepasseoublie", '{"ok":1}'))
            compare(fixture.currentKind(), "nouveaumotdepasse")
            first.destroy()

            const second = createTemporaryObject(nouveauView, root)
            compare(fixture.unnamedControls(second), [])
            root.type(fixture.named(second, "Code reçu par e-mail"), "123456")
            root.type(fixture.named(second, "Nouveau mot de passe"), "Neuf22")
            root.type(fixture.named(second, "Nouveau mot de passe, une seconde fois"), "Neuf22")
            mouseClick(fixture.named(second, "Changer mon mot de passe"))
            compare(fixture.param("nouveaumotdepasse", "code"), "123456")
            verify(fixture.reply("nouveaumotdepasse", '{"ok":0,"erreur":"code"}'))
            compare(fixture.alerts(), ["Ce code est incorrect ou n'est plus valable. Vérifiez-le, ou demandez un nouveau code."])
            fixture.closeAlerts()
            mouseClick(fixture.named(second, "Demander un nouveau code"))
            compare(fixture.currentKind(), "motdepasseoublie")
        }
    }
}
