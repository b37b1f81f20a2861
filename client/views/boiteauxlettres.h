#pragma once

#include "app/screen.h"

/// Placeholder for the mailbox: the screen shows only its title until it is built.
class boiteauxlettres : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Boiteauxlettres)

public:
    using Screen::Screen;
};
