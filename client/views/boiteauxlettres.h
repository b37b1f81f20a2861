#pragma once

#include "app/ops/mail.h"
#include "app/screen.h"

#include <QVariantList>

/// The mailbox: one block per mail received, each with its sender's profile, delete and read
/// buttons carrying the mail's fields. The list is loaded when the screen opens and when the member
/// pulls it.
class boiteauxlettres : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Boiteauxlettres)
    /// The blocks in the order received: image, legende, and the records of the three buttons
    /// boutonprofil, boutonsupprimer, boutonlire.
    Q_PROPERTY(QVariantList blocs READ blocs NOTIFY blocsChanged)
    /// The mailbox answered with no mail (an empty array, or JSON that is not an array).
    Q_PROPERTY(bool vide READ isVide NOTIFY blocsChanged)
    /// The list has been asked for and neither its answer nor its failure has come.
    Q_PROPERTY(bool enAttente READ isEnAttente NOTIFY blocsChanged)

public:
    using Screen::Screen;

    /// The block of one mail row.
    static QVariantMap bloc(const Record &row);

    QVariantList blocs() const { return m_blocs; }
    bool isVide() const { return m_vide; }
    bool isEnAttente() const { return m_enAttente; }
    QString indicesupprmess() const { return m_indicesupprmess; }
    QString pseudosupprmess() const { return m_pseudosupprmess; }

    Q_INVOKABLE void retourmenu();
    /// Asks for the mailbox again (a pull on the list), unless its answer is still awaited.
    Q_INVOKABLE void recharger();
    /// "Son profil", "Supprimer" and "Lire", each with the pressed button's record.
    Q_INVOKABLE void sonprofil(const QVariantMap &data);
    Q_INVOKABLE void supprimer(const QVariantMap &data);
    Q_INVOKABLE void lire(const QVariantMap &data);

Q_SIGNALS:
    void blocsChanged();

protected:
    void created() override;

private:
    void charger();
    void construireliste(const ops::Mailbox &mailbox);

    QVariantList m_blocs;
    bool m_vide = false;
    bool m_enAttente = true;
    QString m_indicesupprmess;
    QString m_pseudosupprmess;
};
