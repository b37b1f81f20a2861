#pragma once

#include "app/screen.h"

/// The registration screen, the first one shown. For now only its title: the form, its checks
/// and the registration come with the sign-in work.
class inscription : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Inscription)

public:
    using Screen::Screen;
};
