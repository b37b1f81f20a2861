#pragma once

#include "app/ops/wire.h"
#include "app/screen.h"

/// Answering a live message; the answer goes with the quoted previous message.
class textarearepondremessagedirectlive : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Textarearepondremessagedirectlive)
    Q_PROPERTY(QString auteur READ auteur NOTIFY liveChanged)

public:
    using Screen::Screen;

    QString auteur() const { return m_data.value(wire::auteur).toString(); }

    Q_INVOKABLE void retour();
    /// The send button, with the text of the area.
    Q_INVOKABLE void envoyermessage(const QString &area);
};
