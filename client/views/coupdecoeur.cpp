/*
 * Turns the server's list of interests into display entries, each carrying the pseudo and indice
 * its buttons hand back. Contacting asks the server first and opens the mail form only on a "zero"
 * answer. Deleting sends the removal and opens the same screen again, so the list is rebuilt by a
 * new load rather than edited in place.
 */
#include "coupdecoeur.h"

#include "app/genre.h"
#include "app/ops/members.h"
#include "app/ops/wire.h"
#include "app/screens.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps just the two identifying fields, so the next screen gets the same record whatever else the
// button's data holds.
Record buttonData(const QVariantMap &data)
{
    return { { wire::pseudo, data.value(wire::pseudo) },
        { wire::indice, data.value(wire::indice) } };
}

} // namespace

void coupdecoeur::created()
{
    // After a deletion this screen is opened anew: its list waits for the deletion to land,
    // so that the entry deleted is gone from it.
    afterWrites([this] {
        poll(ops::coupdefoudre(), [this](const ops::Interests &answer) { recupdonnees(answer); });
    });
    startHeartbeat();
}

void coupdecoeur::recupdonnees(const ops::Interests &answer)
{
    if (answer.entries.isEmpty())
        return;
    // Entries are added without clearing the list, which relies on one load per screen: a second
    // answer would show each visitor twice.
    for (const ops::Interest &e : answer.entries) {
        m_conteneur.append(QVariantMap { { wire::photo, e.image },
            { u"texte"_s,
                e.pseudovisiteur + u"\n a visité votre profil le \n"_s + e.datejour + u" à "_s
                    + e.heurejour },
            { u"libelle"_s, genre::article(e.genrevisiteur) + u"  contacter"_s },
            { u"donnees"_s,
                QVariantMap {
                    { wire::pseudo, e.pseudovisiteur }, { wire::indice, e.indicevisiteur } } } });
    }
    Q_EMIT conteneurChanged();
}

void coupdecoeur::transmission(const QVariantMap &data)
{
    if (isLive())
        open(screens::voirprofil, buttonData(data));
}

void coupdecoeur::donneescontact(const QVariantMap &data)
{
    if (!isLive())
        return;
    // Kept until the answer arrives, because resultat receives only the flag and opens the form
    // with this record.
    m_nase = buttonData(data);
    m_datapseudo = data.value(wire::pseudo).toString();
    m_dataindice = data.value(wire::indice).toString();
    ask(ops::infomessageVisiteur(m_datapseudo, m_dataindice),
        [this](const ops::MayWrite &answer) { resultat(answer.zero); });
}

void coupdecoeur::resultat(bool zero)
{
    // The opposite test from the members list and the search: only "zero" lets the member write.
    if (zero) {
        open(screens::contactbal, m_nase.toMap());
        return;
    }
    alert(u"Votre correspondant n''a pas encore lu votre dernier message:Attendez qu'il le lise"_s);
}

void coupdecoeur::donneessupprime(const QVariantMap &data)
{
    if (!isLive())
        return;
    // The same field holds a bare pseudo here, not the two-field record of the contact path.
    m_nase = data.value(wire::pseudo);
    send(ops::supprimepseudo(m_nase.toString()));
    open(screens::coupdecoeur);
}

void coupdecoeur::retourmenu()
{
    if (isLive())
        open(screens::menu);
}
