#pragma once

#include "duoscreen.h"

/// The recipient's duo screen, opened by the live message list on "Accepter".
class onmedemandeenduo : public DuoScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Onmedemandeenduo)

public:
    explicit onmedemandeenduo(QObject *parent = nullptr)
        : DuoScreen(recipient, parent)
    {
    }
};
