#pragma once

#include "app/screen.h"

#include <array>

namespace ops {
struct OwnProfile;
struct PhotoSlots;
} // namespace ops

/// The member's own profile as the server holds it, with the four photo slots: each slot's
/// button deletes its photo; the others lead to the editor and back to the menu.
class monprofil : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Monprofil)
    /// Rows of {titre, valeur} in the layout's order, values as received.
    Q_PROPERTY(QVariantList lignes READ lignes NOTIFY profilChanged)
    Q_PROPERTY(bool profilCharge READ profilCharge NOTIFY profilChanged)
    /// The profile is on its way: neither answered nor failed yet.
    Q_PROPERTY(bool chargement READ chargement NOTIFY profilChanged)
    /// The four slots, a to d: {adresse, libelle, pleine}.
    Q_PROPERTY(QVariantList photos READ photos NOTIFY photosChanged)

public:
    using Screen::Screen;

    QVariantList lignes() const { return m_lignes; }
    bool profilCharge() const { return m_profilCharge; }
    bool chargement() const { return m_chargement; }
    QVariantList photos() const;
    /// The record handed to the editor.
    Record recordForEditor() const { return m_editeur; }
    /// The photo path parts derived from the member's number.
    QStringList photoPathParts() const { return m_pathParts; }

    /// Back to the menu.
    Q_INVOKABLE void retour();
    /// To the profile editor.
    Q_INVOKABLE void modifier();
    /// The slot's button (0 to 3 for a to d): deletes the slot's photo when it holds one.
    Q_INVOKABLE void supprimer(int slot);

Q_SIGNALS:
    void profilChanged();
    void photosChanged();

protected:
    void created() override;

private:
    void charger();
    void afficherprofil(const ops::OwnProfile &profile);
    void etatphotos(const ops::PhotoSlots &answer);

    QVariantList m_lignes;
    bool m_profilCharge = false;
    bool m_chargement = true;
    Record m_editeur;
    QStringList m_pathParts;
    std::array<QString, 4> m_adresses;
    std::array<QString, 4> m_libelles;
    std::array<bool, 4> m_pleines {};
};
