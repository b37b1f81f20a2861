#pragma once

#include "app/screen.h"
#include "prisedephoto.h"
#include "profilelists.h"

#include <QPointer>

#include <array>

namespace ops {
struct PostcodeCheck;
struct PhotoSent;
} // namespace ops

/// The profile editor: texts, twelve lists, the town and postcode check before the save, and
/// the photo upload from the gallery.
class modificationprofil : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Modificationprofil)
    Q_PROPERTY(QString inputpseudo MEMBER m_inputpseudo NOTIFY fieldsChanged)
    Q_PROPERTY(QString inputmail MEMBER m_inputmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString inputprofession MEMBER m_inputprofession NOTIFY fieldsChanged)
    Q_PROPERTY(QString inputdescription MEMBER m_inputdescription NOTIFY fieldsChanged)
    Q_PROPERTY(QString inputtelephone MEMBER m_inputtelephone NOTIFY fieldsChanged)
    Q_PROPERTY(QString inputville MEMBER m_inputville NOTIFY fieldsChanged)
    Q_PROPERTY(QString inputcodepostal MEMBER m_inputcodepostal NOTIFY fieldsChanged)
    /// The twelve lists: {titre, lignes: [{label, value}]}, built on creation.
    Q_PROPERTY(QVariantList listes READ listes NOTIFY listesChanged)
    /// The file chooser request of the photo taker at work, for the view's file dialog.
    Q_PROPERTY(QObject *fileChooser READ fileChooserObject NOTIFY fileChooserChanged)
    Q_PROPERTY(bool envoiPhoto READ envoiPhoto NOTIFY envoiPhotoChanged)

public:
    using Screen::Screen;
    ~modificationprofil() override;

    QVariantList listes() const { return m_listes; }
    FileChooserRequest *fileChooser() const;
    QObject *fileChooserObject() const;
    bool envoiPhoto() const { return m_envoiPhoto > 0; }
    /// The value kept for a list; empty until the member changes its selection.
    QString valeur(profilelists::List list) const { return m_valeurs[list]; }
    Prise_de_Photo *priseDePhoto() const { return m_prise; }

    /// The member changed a list's selection to that row.
    Q_INVOKABLE void choisir(int list, int row);
    /// The validate button.
    Q_INVOKABLE void envoimodif();
    /// The photo button.
    Q_INVOKABLE void choisirPhoto();
    /// Back to the own profile.
    Q_INVOKABLE void retour();

    /// The town as it goes to the check: its first blank turned into a hyphen.
    static QString villePourVerification(const QString &ville);

Q_SIGNALS:
    void fieldsChanged();
    void listesChanged();
    void fileChooserChanged();
    void envoiPhotoChanged();

protected:
    void created() override;

private:
    void verifcodepostal(const ops::PostcodeCheck &answer);
    QString premierEchec() const;
    void enregistrer();
    void retourPhoto();
    void retourEnvoiImage(const ops::PhotoSent &answer);
    void setEnvoiPhoto(int change);

    QString m_inputpseudo, m_inputmail, m_inputprofession, m_inputdescription, m_inputtelephone;
    QString m_inputville, m_inputcodepostal;
    QVariantList m_listes;
    std::array<QString, profilelists::Count> m_valeurs;
    // Taken at the press of validate.
    QString m_pseudo, m_mail, m_profession, m_codepostal, m_description, m_telephone, m_ville;
    // Kept from the town check.
    QString m_indice, m_nomRegion, m_codeRegion;
    QString m_chiffre1, m_chiffre2;
    QPointer<Prise_de_Photo> m_prise;
    int m_envoiPhoto = 0;
};
