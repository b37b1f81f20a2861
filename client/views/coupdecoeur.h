#pragma once

#include "app/screen.h"

/// Placeholder for the crushes and visits: the screen shows only its title until it is built.
class coupdecoeur : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Coupdecoeur)

public:
    using Screen::Screen;
};
