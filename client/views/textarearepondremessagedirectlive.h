#pragma once

#include "app/mailpost.h"
#include "app/ops/wire.h"
#include "app/screen.h"

#include <optional>

/// Answering a live message; the answer goes with the quoted previous message. A send that fails
/// is offered back (MailPost), as mail is.
class textarearepondremessagedirectlive : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Textarearepondremessagedirectlive)
    Q_PROPERTY(QString auteur READ auteur NOTIFY liveChanged)
    /// The text of an answer that could not leave, handed back, to start the area with.
    Q_PROPERTY(QString brouillon READ brouillon NOTIFY liveChanged)

public:
    /// The quoted message of an answer that could not leave, in the data that reopens it: by
    /// then the member may have read another one.
    static constexpr QLatin1StringView citation { "citation" };

    using Screen::Screen;

    QString auteur() const { return m_data.value(wire::auteur).toString(); }
    QString brouillon() const { return m_data.value(MailPost::brouillon).toString(); }

    Q_INVOKABLE void retour();
    /// The send button, with the text of the area.
    Q_INVOKABLE void envoyermessage(const QString &area);

protected:
    void created() override { m_key.emplace(m_data); }

private:
    std::optional<MailPost::Key> m_key;
};
