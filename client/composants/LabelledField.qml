import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An entry with its French label above it; the label is also the entry's accessible name.
ColumnLayout {
    id: field

    property string label
    property alias text: entry.text
    property alias echoMode: entry.echoMode
    property string hint
    property bool numeric: false
    property alias inputMethodHints: entry.inputMethodHints
    signal edited(string value)
    signal accepted()

    readonly property bool password: entry.echoMode !== TextInput.Normal

    Layout.fillWidth: true
    spacing: 0

    Label {
        text: field.label
        font.pixelSize: 13
        opacity: 0.7
    }
    TextField {
        id: entry
        Layout.fillWidth: true
        placeholderText: field.hint
        inputMethodHints: field.numeric ? Qt.ImhDigitsOnly
            : field.password ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            : Qt.ImhNoPredictiveText
        Accessible.name: field.label
        // Qt 6.4 hides the name of an entry once its accessibility state says password; the
        // entry still reports itself as a password entry from its echo mode.
        Accessible.onPasswordEditChanged: if (entry.Accessible.passwordEdit) entry.Accessible.passwordEdit = false
        onTextEdited: field.edited(text)
        onAccepted: field.accepted()
    }
}
