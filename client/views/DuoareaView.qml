import Velunor

// The requester's duo.
DuoLayout {
    title: "duoarea"
    screen: Duoarea { }
}
