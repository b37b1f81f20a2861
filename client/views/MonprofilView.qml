import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Mon profil"
    Monprofil { }
    header: TitleBar {
        titre: "Mon profil"
        backVisible: false
    }
}
