#pragma once

#include "app/screen.h"

/// Placeholder until the duo screens are built: only the screen's title.
class onmedemandeenduo : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Onmedemandeenduo)

public:
    using Screen::Screen;
};
