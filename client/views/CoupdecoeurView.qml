import QtQuick
import QtQuick.Controls
import Velunor

// Placeholder: shows only the screen's title until the screen is built.
Page {
    title: "Coups de coeur"
    Coupdecoeur { }
    header: TitleBar {
        titre: "Coups de coeur"
        backVisible: false
    }
}
