import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velunor

// The registered members page by page, with the window of page buttons, and the filter panel
// that takes the list's place while it is open.
Page {
    id: page
    title: "Voici les inscrits"
    Lesinscrits { id: screen }

    readonly property bool filtres: screen.state === "vgrouprecherche"

    header: TitleBar {
        titre: "Voici les inscrits"
        onBack: screen.retourmenu()
        actions: ToolButton {
            Layout.rightMargin: 8 // off the window's edge, as the screens' contents are
            visible: !page.filtres
            text: "Affiner"
            font.capitalization: Font.MixedCase
            Accessible.name: "Affiner la recherche"
            Accessible.onPressAction: clicked() // Qt 6.4 buttons ignore a screen reader's press
            onClicked: screen.affinerecherche()
        }
    }

    ColumnLayout {
        objectName: "vgroupinscrits"
        anchors.fill: parent
        visible: !page.filtres
        spacing: 0

        ListFrame {
            objectName: "listeinscrits"
            Layout.fillWidth: true
            Layout.fillHeight: true
            records: screen.listeinscrits
            reuseItems: true
            delegate: Iteminscrits { }
            emptyText: "Aucun inscrit sur cette page."
            busyName: "Chargement des inscrits"
            Accessible.role: Accessible.List
            Accessible.name: "Les inscrits"
            EventTarget.onReceived: (event) => screen.onListEvent(event.type, event.data)
            onRefresh: screen.recharger()
        }

        Flow {
            objectName: "pages"
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 8
            Layout.maximumWidth: page.width - 16
            spacing: 4
            visible: screen.pages.length > 0

            Repeater {
                model: screen.pages
                // The buttons reach the screen through the property given here, outside them.
                onItemAdded: (index, item) => item.logique = screen
                delegate: ButtonPerso {
                    id: bouton
                    required property var modelData
                    property Lesinscrits logique: null
                    width: 48
                    text: modelData.indice
                    record: modelData
                    flat: true
                    contentItem: Label {
                        text: bouton.text
                        color: bouton.record.couleur
                        font.family: "RobotoBold"
                        font.pixelSize: 16
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Accessible.name: "Page " + text
                    onClicked: logique.transmission(record)
                }
            }
        }
    }

    Flickable {
        objectName: "vgrouprecherche"
        anchors.fill: parent
        visible: page.filtres
        contentHeight: panneau.implicitHeight + 32
        clip: true
        ScrollIndicator.vertical: ScrollIndicator { }

        ColumnLayout {
            id: panneau
            x: 16
            y: 16
            width: page.width - 32
            spacing: 8

            ChoiceBox {
                objectName: "cheveux"
                Layout.fillWidth: true
                label: "Couleur des cheveux"
                model: ChoiceLists.cheveux
                onChosen: (value) => screen.cheveuxx = value
            }
            ChoiceBox {
                objectName: "yeux"
                Layout.fillWidth: true
                label: "Couleur des yeux"
                model: ChoiceLists.yeux
                onChosen: (value) => screen.yeuxx = value
            }
            ChoiceBox {
                objectName: "age"
                Layout.fillWidth: true
                label: "Tranche d'âge"
                model: ChoiceLists.age
                onChosen: (value) => screen.ages = value
            }
            ChoiceBox {
                objectName: "fumeur"
                Layout.fillWidth: true
                label: "Fumeur"
                model: ChoiceLists.fumeur
                onChosen: (value) => screen.fumeurs = value
            }
            ChoiceBox {
                objectName: "matrimoniale"
                Layout.fillWidth: true
                label: "Situation matrimoniale"
                model: ChoiceLists.matrimoniale
                onChosen: (value) => screen.matrimoniales = value
            }
            ChoiceBox {
                objectName: "religion"
                Layout.fillWidth: true
                label: "Religion"
                model: ChoiceLists.religion
                onChosen: (value) => screen.religions = value
            }
            ChoiceBox {
                id: regions
                objectName: "regionaless"
                Layout.fillWidth: true
                label: "Région"
                model: screen.regionale_dp
                // No heading row: until a region is chosen the box names what it is for.
                currentIndex: -1
                displayText: currentIndex < 0 ? "Région" : currentText
                onChosen: (value) => screen.lesregions = value
                // New choices (the box has gone to their first row) keep the region chosen, or none.
                onModelChanged: currentIndex = indexOfValue(screen.lesregions)
            }
            Label {
                Layout.topMargin: 8
                text: "Enfants"
                font.pixelSize: 15
                Accessible.name: text
            }
            RowLayout {
                spacing: 16
                RadioButton {
                    objectName: "enafnts"
                    text: "Avec enfants"
                    checked: screen.enfants === 1
                    Accessible.name: text
                    Accessible.onPressAction: clicked() // Qt 6.4 buttons ignore a screen reader's press
                    onClicked: screen.enfants = 1
                }
                RadioButton {
                    objectName: "sansenfants"
                    text: "Sans enfants"
                    checked: screen.enfants === 2
                    Accessible.name: text
                    Accessible.onPressAction: clicked() // Qt 6.4 buttons ignore a screen reader's press
                    onClicked: screen.enfants = 2
                }
            }
            RowLayout {
                Layout.topMargin: 16
                Layout.fillWidth: true
                spacing: 12
                ActionButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Retour à la liste"
                    font.capitalization: Font.MixedCase
                    Accessible.name: text
                    onClicked: screen.retourinscrits()
                }
                ActionButton {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Valider"
                    highlighted: true
                    font.capitalization: Font.MixedCase
                    Accessible.name: "Valider la recherche"
                    onClicked: screen.validerecherche()
                }
            }
        }
    }
}
