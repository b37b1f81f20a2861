#pragma once

#include "app/mailpost.h"
#include "app/ops/wire.h"
#include "app/screen.h"

/// Answering a mail that the member is reading; the screen's data is the mailbox's "Lire"
/// record. The answer is awaited: the confirmation and a new mailbox come with its result.
class repondrebal : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Repondrebal)
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY liveChanged)
    /// The text of a failed answer handed back, to start the area with.
    Q_PROPERTY(QString brouillon READ brouillon NOTIFY liveChanged)

public:
    using Screen::Screen;

    QString pseudo() const { return m_data.value(wire::pseudo).toString(); }
    QString brouillon() const { return m_data.value(MailPost::brouillon).toString(); }
    QString repmessage() const { return m_repmessage; }

    /// The back button: a new mailbox, not the reading screen below.
    Q_INVOKABLE void retour();
    /// The send button, with the text of the area.
    Q_INVOKABLE void envoyer(const QString &area);

protected:
    void created() override;
    void removed() override;

private:
    void resultat(const QByteArray &key, bool json);

    QString m_repmessage;
    std::optional<MailPost::Key> m_key;
    /// Answers sent whose result has not come: delivered anyway if the screen goes first.
    QList<Request> m_enCours;
    QStringList m_textesEnCours;
};
