#pragma once

#include "app/screen.h"

namespace ops {
struct Interests;
}

/// The members who visited the signed-in member's profile or sent a crush, each with the
/// visit's date and three buttons: the visitor's profile, the mailbox form, and deletion.
class coupdecoeur : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Coupdecoeur)
    /// The entries, in the answer's order: { photo (the picture), texte, libelle (the contact
    /// caption), donnees (the three buttons' data: pseudo, indice) } each.
    Q_PROPERTY(QVariantList conteneur READ conteneur NOTIFY conteneurChanged)

public:
    using Screen::Screen;

    QVariantList conteneur() const { return m_conteneur; }

    /// "Son profil", with the button's data.
    Q_INVOKABLE void transmission(const QVariantMap &data);
    /// The contact button, with its data.
    Q_INVOKABLE void donneescontact(const QVariantMap &data);
    /// "Supprimer", with the button's data.
    Q_INVOKABLE void donneessupprime(const QVariantMap &data);
    /// The back control.
    Q_INVOKABLE void retourmenu();

Q_SIGNALS:
    void conteneurChanged();

protected:
    void created() override;

private:
    void recupdonnees(const ops::Interests &answer);
    void resultat(bool zero);

    QVariantList m_conteneur;
    QVariant m_nase;
    QString m_datapseudo;
    QString m_dataindice;
};
