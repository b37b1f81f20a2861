#pragma once

#include "app/ops/wire.h"
#include "app/screen.h"

/// Writing a live message to the member of the lobby row handed on by contact.
class textarea : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Textarea)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)

public:
    using Screen::Screen;

    QString pseudo() const { return m_data.value(wire::pseudo).toString(); }

    Q_INVOKABLE void retourlogin();
    /// The send button, with the text of the area.
    Q_INVOKABLE void envoimess(const QString &area);

protected:
    void created() override { startHeartbeat(); }
};
