#pragma once

#include "app/screen.h"

namespace ops {
struct SignIn;
}

/// The sign-in screen: the server decides; a refusal adds a notice row to the form.
class pagelogin : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Pagelogin)
    Q_PROPERTY(QString pseudo MEMBER m_pseudo NOTIFY entriesChanged)
    Q_PROPERTY(QString passe MEMBER m_passe NOTIFY entriesChanged)
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString titre READ titre CONSTANT)
    /// The refused state's notice: wrong entries, or too many attempts for now.
    Q_PROPERTY(QString avis READ avis NOTIFY stateChanged)

public:
    using Screen::Screen;

    QString state() const { return m_state; }
    QString titre() const;
    QString avis() const;

    /// The sign-in button: sends loginpseudo whatever the entries hold.
    Q_INVOKABLE void validation();
    /// The registration button.
    Q_INVOKABLE void pagedelog();
    /// "Mot de passe oublié ?": the screen that sends a code.
    Q_INVOKABLE void motdepasseoublie();

Q_SIGNALS:
    void entriesChanged();
    void stateChanged();

private:
    enum class Refusal { WrongEntries, TooManyAttempts, Suspended };
    void resultatrequete(const ops::SignIn &answer);
    void refuse(Refusal refusal);

    QString m_pseudo;
    QString m_passe;
    QString m_state = QStringLiteral("vgrouplogin");
    Refusal m_refusal = Refusal::WrongEntries;
};
