#pragma once

#include "app/screen.h"

namespace ops {
struct PostcodeCheck;
struct Registration;
} // namespace ops

/// The registration screen, the first one shown: the entries, their checks in order, the
/// postcode check with the server, then the registration.
class inscription : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Inscription)
    Q_PROPERTY(QString pseudo MEMBER m_pseudo NOTIFY entriesChanged)
    Q_PROPERTY(QString passe MEMBER m_passe NOTIFY entriesChanged)
    Q_PROPERTY(QString annee MEMBER m_annee NOTIFY entriesChanged)
    Q_PROPERTY(QString codepostal MEMBER m_codepostal NOTIFY entriesChanged)
    Q_PROPERTY(QString ville MEMBER m_ville NOTIFY entriesChanged)
    Q_PROPERTY(QString quivousetes READ quivousetes NOTIFY choicesChanged)
    Q_PROPERTY(QString quivousrecherchez READ quivousrecherchez NOTIFY choicesChanged)

public:
    using Screen::Screen;

    QString quivousetes() const { return m_quivousetes; }
    QString quivousrecherchez() const { return m_quivousrecherchez; }

    /// The four choices: a code once set only changes to the other of its pair.
    Q_INVOKABLE void vouseteshommes();
    Q_INVOKABLE void vousetesfemmes();
    Q_INVOKABLE void vousrecherchezhommes();
    Q_INVOKABLE void vousrecherchezfemmes();
    /// The validate button: the checks, then the postcode check.
    Q_INVOKABLE void valider();
    /// The sign-in button.
    Q_INVOKABLE void pagedelog();

Q_SIGNALS:
    void entriesChanged();
    void choicesChanged();

protected:
    void created() override;

private:
    void choose(QString &code, const QString &value);
    QString firstFailure() const;
    void remplacerEspaces();
    void verifcodepostal(const ops::PostcodeCheck &answer);
    void insererinscrits(const ops::Registration &answer);

    QString m_pseudo;
    QString m_passe;
    QString m_annee;
    QString m_codepostal;
    QString m_ville;
    QString m_quivousetes;
    QString m_quivousrecherchez;
    int m_indice = 0;
    QString m_nomregion;
    int m_years = 0;
};
