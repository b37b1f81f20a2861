#pragma once

#include "app/screen.h"

namespace ops {
struct FoundMembers;
}

/// The search by pseudonym: each search clears the results, and each answer appends its
/// members (a picture, the pseudonym and the contact button) in the answer's order.
class recherche : public Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(Recherche)
    /// The search input.
    Q_PROPERTY(QString tapepseudo MEMBER m_tapepseudo NOTIFY tapepseudoChanged)
    /// The search text last sent.
    Q_PROPERTY(QString pseudo READ pseudo NOTIFY resultatsChanged)
    /// The results drawn so far: { photo, pseudo, libelle (the contact caption), donnees (the
    /// contact button's data: pseudo, indice) } each.
    Q_PROPERTY(QVariantList contenantvgroup READ contenantvgroup NOTIFY resultatsChanged)

public:
    using Screen::Screen;

    QString pseudo() const { return m_pseudo; }
    QVariantList contenantvgroup() const { return m_contenantvgroup; }

    /// The search control: clears the results, then searches the input's text.
    Q_INVOKABLE void rechercher();
    /// A result's contact button, with its data.
    Q_INVOKABLE void transmissiondonnees(const QVariantMap &data);
    /// Searches the text last sent again (a pull on the results), unless a search is awaited.
    Q_INVOKABLE void recharger();
    /// The back control.
    Q_INVOKABLE void retouraumenu();

Q_SIGNALS:
    void tapepseudoChanged();
    void resultatsChanged();

protected:
    void created() override;

private:
    void recuperationpseudo(const ops::FoundMembers &answer);
    void recupnbremessages(bool unread);

    QString m_tapepseudo;
    QString m_pseudo;
    QString m_indicepseudo;
    Record m_nase;
    QVariantList m_contenantvgroup;
};
