#pragma once

#include "duoscreen.h"

/// The requester's duo screen, opened by the lobby once the duo is accepted.
class duoarea : public DuoScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Duoarea)

public:
    explicit duoarea(QObject *parent = nullptr)
        : DuoScreen(requester, parent)
    {
    }
};
