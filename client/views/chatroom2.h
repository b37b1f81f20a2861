#pragma once

#include "app/screen.h"

/// Placeholder for the chat room: the screen shows only its title until it is built.
class chatroom2 : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Chatroom2)

public:
    using Screen::Screen;
};
