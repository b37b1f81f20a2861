import Velunor

// The recipient's duo.
DuoLayout {
    title: "onmedemandeenduo"
    screen: Onmedemandeenduo { }
}
