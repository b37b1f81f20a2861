import QtQuick.Controls
import Velunor

// Placeholder until the duo screens are built: shows the screen's title only.
Page {
    title: "duoarea"
    Duoarea { }
    header: TitleBar {
        titre: "Duo en direct"
        backVisible: false
    }
}
