import QtQuick
import QtQuick.VirtualKeyboard
import QtTest
import Velunor

Item {
    id: root
    width: 360
    height: 720

    Component { id: inscription; InscriptionView { anchors.fill: parent } }
    Component { id: pagelogin; PageloginView { anchors.fill: parent } }
    Component { id: motdepasseoublie; MotdepasseoublieView { anchors.fill: parent } }
    Component { id: nouveaumotdepasse; NouveaumotdepasseView { anchors.fill: parent } }
    Component { id: compte; CompteView { anchors.fill: parent } }
    Component { id: modificationprofil; ModificationprofilView { anchors.fill: parent } }
    Component { id: textarea; TextareaView { anchors.fill: parent } }
    Component { id: contactbal; ContactbalView { anchors.fill: parent } }
    Component { id: recherche; RechercheView { anchors.fill: parent } }

    InputPanel {
        id: panel
        z: 1000
        width: root.width
        y: active ? root.height - height : root.height
    }

    // The entries of each form in the order Return walks them, the button Return on the last
    // stands for, and what to type first so that the button has something to send.
    readonly property var forms: [
        { kind: "inscription", view: inscription, entries: ["Pseudo", "Mot de passe", "Année de naissance", "Code postal", "Ville"], button: "Valider mon inscription", typed: { "Pseudo": "lucie" } },
        { kind: "pagelogin", view: pagelogin, entries: ["Pseudo", "Mot de passe"], button: "Se connecter", typed: { "Pseudo": "lucie" } },
        { kind: "motdepasseoublie", view: motdepasseoublie, entries: ["Pseudo ou adresse e-mail"], button: "Recevoir un code", typed: { "Pseudo ou adresse e-mail": "lucie" } },
        { kind: "nouveaumotdepasse", view: nouveaumotdepasse, entries: ["Code reçu par e-mail", "Nouveau mot de passe", "Nouveau mot de passe, une seconde fois"], button: "Changer mon mot de passe", typed: { "Code reçu par e-mail": "123456" } },
        { kind: "compte", view: compte, entries: ["Mot de passe actuel", "Nouveau mot de passe", "Nouveau mot de passe, une seconde fois"], button: "Changer de mot de passe", typed: { "Mot de passe actuel": "abc" } },
        { kind: "compte", view: compte, entries: ["Mot de passe, pour confirmer la suppression"], button: "Supprimer mon compte", typed: {} },
        { kind: "modificationprofil", view: modificationprofil, entries: ["Pseudo", "Mail", "Profession", "Ville", "Code postal", "Téléphone", "Description"] },
        { kind: "textarea", view: textarea, entries: ["Votre message"] },
        { kind: "contactbal", view: contactbal, entries: ["Votre message"] },
        { kind: "recherche", view: recherche, entries: ["Pseudo recherché"], button: "Rechercher", typed: { "Pseudo recherché": "luc" } },
    ]
    readonly property var sizes: [{ width: 360, height: 720 }, { width: 720, height: 360 }]

    TestCase {
        id: testCase
        name: "Keyboard"
        when: windowShown

        function init() {
            fixture.reset()
            Qt.inputMethod.hide()
            tryVerify(() => !panel.active)
        }
        function cleanup() {
            root.width = 360
            root.height = 720
        }

        function make(form) {
            fixture.open(form.kind)
            return createTemporaryObject(form.view, root)
        }
        function type(item, text) {
            item.forceActiveFocus()
            for (const c of text)
                keyClick(c)
        }
        // The entry, or where its cursor is when the entry is taller than what the keyboard leaves.
        function shownPart(entry, page) {
            const whole = entry.mapToItem(root, 0, 0, entry.width, entry.height)
            const top = page.header ? page.header.mapToItem(root, 0, page.header.height).y : 0
            if (whole.height <= panel.y - top)
                return whole
            const cursor = entry.cursorRectangle
            return entry.mapToItem(root, cursor.x, cursor.y, cursor.width, cursor.height)
        }
        function aboveTheKeyboard(entry, page) {
            const part = shownPart(entry, page)
            const top = page.header ? page.header.mapToItem(root, 0, page.header.height).y : 0
            return part.y >= top - 0.5 && part.y + part.height <= panel.y + 0.5
        }

        function test_theFocusedEntryStaysAboveTheKeyboard_data() {
            const rows = []
            for (const size of root.sizes)
                for (const form of root.forms)
                    for (const entry of form.entries)
                        rows.push({ tag: form.kind + " " + entry + " " + size.width + "x" + size.height,
                                    form: form, entry: entry, size: size })
            return rows
        }
        function test_theFocusedEntryStaysAboveTheKeyboard(data) {
            root.width = data.size.width
            root.height = data.size.height
            const page = make(data.form)
            const entry = fixture.named(page, data.entry)
            verify(entry, data.entry)
            entry.forceActiveFocus()
            Qt.inputMethod.show()
            tryVerify(() => panel.active && Qt.inputMethod.keyboardRectangle.height > 0)
            tryVerify(() => aboveTheKeyboard(entry, page), 2000,
                      JSON.stringify(shownPart(entry, page)) + " keyboard at " + panel.y)
        }

        function test_returnWalksTheEntriesThenPressesTheButton_data() {
            return root.forms.filter(form => form.button).map(form => ({ tag: form.kind + " " + form.button, form: form }))
        }
        function test_returnWalksTheEntriesThenPressesTheButton(data) {
            const form = data.form
            // What the form's own button does.
            let page = make(form)
            const before = fixture.names().length
            for (const name in form.typed)
                type(fixture.named(page, name), form.typed[name])
            fixture.named(page, form.button).clicked()
            const pressed = { sent: fixture.names(), alerts: fixture.alerts() }
            verify(pressed.sent.length + pressed.alerts.length > before, "the button does something")
            page.destroy()
            fixture.reset()

            page = make(form)
            for (const name in form.typed)
                type(fixture.named(page, name), form.typed[name])
            const opened = fixture.names()
            fixture.named(page, form.entries[0]).forceActiveFocus()
            Qt.inputMethod.show()
            tryVerify(() => panel.active)
            for (let i = 0; i < form.entries.length; ++i) {
                const entry = fixture.named(page, form.entries[i])
                verify(entry.activeFocus, form.entries[i] + " has the focus")
                compare(entry.EnterKey.type, i + 1 < form.entries.length ? Qt.EnterKeyNext
                        : form.kind === "recherche" ? Qt.EnterKeySearch
                        : form.kind === "motdepasseoublie" ? Qt.EnterKeySend : Qt.EnterKeyDone)
                tryVerify(() => aboveTheKeyboard(entry, page), 2000, form.entries[i])
                compare(fixture.names(), opened, "nothing sent before the last entry")
                keyClick(Qt.Key_Return)
            }
            compare({ sent: fixture.names(), alerts: fixture.alerts() }, pressed)
            tryVerify(() => !Qt.inputMethod.visible, 2000, "the keyboard is closed")
        }

        // Where no keyboard runs, a rectangle set on the form stands for one.
        function test_aKeyboardSetByHandCoversTheFormToo() {
            root.width = 720
            root.height = 360
            const page = make(root.forms[1])
            const form = findChild(page, "formulaire")
            const entry = fixture.named(page, "Mot de passe")
            entry.forceActiveFocus()
            form.inset.keyboard = Qt.rect(0, 150, 720, 210)
            compare(form.inset.covered, form.mapToItem(root, 0, form.height).y - 150)
            tryVerify(() => entry.mapToItem(root, 0, entry.height).y <= 150)
            // Back to the input method's keyboard, which follows its own showing and hiding.
            form.inset.keyboard = undefined
            Qt.inputMethod.hide()
            tryCompare(form.inset, "covered", 0)
            Qt.inputMethod.show()
            tryVerify(() => panel.active && form.inset.covered === form.mapToItem(root, 0, form.height).y - panel.y)
        }

        function test_theProfilesLastLineEntryMovesToTheDescription() {
            const page = make(root.forms[6])
            fixture.named(page, "Téléphone").forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(fixture.named(page, "Description").activeFocus)
            compare(fixture.names(), [])
        }
    }
}
