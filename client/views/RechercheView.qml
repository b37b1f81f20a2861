import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Recherche"
    Recherche { }
    header: TitleBar {
        titre: "Recherche"
        backVisible: false
    }
}
