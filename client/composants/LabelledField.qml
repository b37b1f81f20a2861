import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An entry with its French label above it; the label is also the entry's accessible name.
// Return moves to the next entry of the form; on the form's last one it closes the on-screen
// keyboard and submits (submitted()), as the form's button would.
ColumnLayout {
    id: field

    property string label
    property alias text: entry.text
    property alias echoMode: entry.echoMode
    property string hint
    property bool numeric: false
    property alias inputMethodHints: entry.inputMethodHints
    /// The entry Return moves to; none on the form's last entry.
    property Item next: null
    /// What the keyboard's Return key shows on the last entry.
    property int enterKey: Qt.EnterKeyDone
    signal edited(string value)
    signal submitted()


    readonly property bool password: entry.echoMode !== TextInput.Normal

    Layout.fillWidth: true
    spacing: 0
    // The focus given to the field (Return on the entry before it) goes to its entry.
    onActiveFocusChanged: if (activeFocus) entry.forceActiveFocus()

    Label {
        text: field.label
        font.pixelSize: 13
        opacity: 0.7
    }
    TextField {
        id: entry
        Layout.fillWidth: true
        Layout.minimumHeight: 48 // a finger's size, whatever the style's own
        placeholderText: field.hint
        inputMethodHints: field.numeric ? Qt.ImhDigitsOnly
            : field.password ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            : Qt.ImhNoPredictiveText
        Accessible.name: field.label
        // Qt 6.4 hides the name of an entry once its accessibility state says password; the
        // entry still reports itself as a password entry from its echo mode.
        Accessible.onPasswordEditChanged: if (entry.Accessible.passwordEdit) entry.Accessible.passwordEdit = false
        onTextEdited: field.edited(text)
        EnterKey.type: field.next ? Qt.EnterKeyNext : field.enterKey
        onAccepted: {
            if (field.next) {
                field.next.forceActiveFocus()
            } else {
                Qt.inputMethod.hide()
                field.submitted()
            }
        }
    }
}
