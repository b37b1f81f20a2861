#pragma once

#include "app/screen.h"

/// Placeholder for the member's own profile: the screen shows only its title until it is built.
class monprofil : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Monprofil)

public:
    using Screen::Screen;
};
