#pragma once

#include "app/screen.h"

/// The account screen: the member's own details and the way back to the menu.
class compte : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Compte)

public:
    using Screen::Screen;

    /// The back button: stops the heartbeat, then goes back to the menu below.
    Q_INVOKABLE void retouraumenu();

protected:
    void created() override { startHeartbeat(); }
};
