#pragma once

#include "app/screen.h"

/// The forgotten password, first step: the member gives his pseudonym or e-mail address and the
/// service sends a code to the account's address, if there is such an account.
class motdepasseoublie : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Motdepasseoublie)
    Q_PROPERTY(QString identifiant MEMBER m_identifiant NOTIFY entriesChanged)

public:
    using Screen::Screen;

    /// Asks for a code; once asked, the code screen follows.
    Q_INVOKABLE void envoyer();
    /// Back to the sign-in screen.
    Q_INVOKABLE void retour();

Q_SIGNALS:
    void entriesChanged();

protected:
    void created() override;

private:
    QString m_identifiant;
};
