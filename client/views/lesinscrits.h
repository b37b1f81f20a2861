#pragma once

#include "app/screen.h"

/// Placeholder for the members list: the screen shows only its title until it is built.
class lesinscrits : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Lesinscrits)

public:
    using Screen::Screen;
};
