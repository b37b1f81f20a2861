import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Boîte aux lettres"
    Boiteauxlettres { }
    header: TitleBar {
        titre: "Boîte aux lettres"
        backVisible: false
    }
}
