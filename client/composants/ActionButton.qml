import QtQuick
import QtQuick.Controls

// A button a screen reader can press: Qt 6.4 buttons ignore that press unless they handle it
// themselves.
Button {
    Accessible.onPressAction: clicked()
}
