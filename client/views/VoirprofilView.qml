import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Profil du membre"
    Voirprofil { }
    header: TitleBar {
        titre: "Profil du membre"
        backVisible: false
    }
}
