#pragma once

#include "app/mailpost.h"
#include "app/ops/wire.h"
#include "app/screen.h"

/// Writing a mail to a member reached from the members list (data: the list's row). It
/// confirms at once; a send that fails afterwards is offered back (MailPost).
class contactbalinscrits : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Contactbalinscrits)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)
    /// The text of a failed mail handed back, to start the area with.
    Q_PROPERTY(QString brouillon READ brouillon NOTIFY liveChanged)

public:
    using Screen::Screen;

    QString pseudo() const { return m_data.value(wire::pseudo).toString(); }
    QString brouillon() const { return m_data.value(MailPost::brouillon).toString(); }

    Q_INVOKABLE void retour();
    /// The send button, with the text of the area at that moment.
    Q_INVOKABLE void envoyer(const QString &area);

protected:
    void created() override
    {
        m_key.emplace(m_data);
        startHeartbeat();
    }

private:
    std::optional<MailPost::Key> m_key;
};
