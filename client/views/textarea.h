#pragma once

#include "app/mailpost.h"
#include "app/ops/wire.h"
#include "app/screen.h"

#include <optional>

/// Writing a live message to the member of the lobby row handed on by contact. It confirms at
/// once; a send that fails afterwards is offered back (MailPost), as mail is.
class textarea : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Textarea)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)
    /// The text of a live message that could not leave, handed back, to start the area with.
    Q_PROPERTY(QString brouillon READ brouillon NOTIFY liveChanged)

public:
    using Screen::Screen;

    QString pseudo() const { return m_data.value(wire::pseudo).toString(); }
    QString brouillon() const { return m_data.value(MailPost::brouillon).toString(); }

    Q_INVOKABLE void retourlogin();
    /// The send button, with the text of the area.
    Q_INVOKABLE void envoimess(const QString &area);

protected:
    void created() override
    {
        m_key.emplace(m_data);
        startHeartbeat();
    }

private:
    std::optional<MailPost::Key> m_key;
};
