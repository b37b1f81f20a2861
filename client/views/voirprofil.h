#pragma once

#include "app/screen.h"

/// Placeholder for a member's profile: the screen shows only its title until it is built.
class voirprofil : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Voirprofil)

public:
    using Screen::Screen;
};
