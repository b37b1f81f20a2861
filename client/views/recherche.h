#pragma once

#include "app/screen.h"

/// Placeholder for the member search: the screen shows only its title until it is built.
class recherche : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Recherche)

public:
    using Screen::Screen;
};
