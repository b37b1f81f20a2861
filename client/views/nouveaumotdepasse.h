#pragma once

#include "app/screen.h"

namespace ops {
struct AccountAnswer;
}

/// The forgotten password, second step: the six-digit code sent by e-mail and the new password
/// typed twice. Once it is taken the member signs in with it.
class nouveaumotdepasse : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Nouveaumotdepasse)
    Q_PROPERTY(QString identifiant READ identifiant NOTIFY liveChanged)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY entriesChanged)
    Q_PROPERTY(QString nouveau MEMBER m_nouveau NOTIFY entriesChanged)
    Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY entriesChanged)

public:
    using Screen::Screen;

    QString identifiant() const;

    /// Checks the entries, then sets the new password.
    Q_INVOKABLE void valider();
    /// Back to the first step, to ask for another code.
    Q_INVOKABLE void nouveaucode();

Q_SIGNALS:
    void entriesChanged();

private:
    void resultat(const ops::AccountAnswer &answer);

    QString m_code;
    QString m_nouveau;
    QString m_confirmation;
};
