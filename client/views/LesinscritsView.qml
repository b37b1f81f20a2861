import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Les inscrits"
    Lesinscrits { }
    header: TitleBar {
        titre: "Les inscrits"
        backVisible: false
    }
}
