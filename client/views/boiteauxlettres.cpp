#include "boiteauxlettres.h"

#include "app/ops/wire.h"
#include "app/screens.h"

using namespace Qt::StringLiterals;

QVariantMap boiteauxlettres::bloc(const Record &row)
{
    const QVariant auteur = row.value(wire::auteur);
    const QVariant indice = row.value(wire::indice);
    return {
        { wire::image, row.value(wire::image) },
        { u"legende"_s,
            QString(u"Message de "_s + auteur.toString() + u"\n \n"_s
                + row.value(wire::lecture).toString()) },
        // The profile is the sender's: his member number goes under indice.
        { u"boutonprofil"_s,
            Record { { wire::pseudo, auteur }, { wire::indice, row.value(wire::numero) } } },
        { u"boutonsupprimer"_s, Record { { wire::indice, indice }, { wire::pseudo, auteur } } },
        { u"boutonlire"_s,
            Record { { wire::indice, indice }, { wire::numero, row.value(wire::numero) },
                { wire::pseudo, auteur }, { wire::mailenvoyeur, row.value(wire::mailenvoyeur) },
                { wire::genreauteur, row.value(wire::genreenvoyeur) } } },
    };
}

void boiteauxlettres::created()
{
    startHeartbeat();
    // A mailbox opened right after a deletion lists once the deletion has settled, so the
    // mail just deleted does not come back.
    afterWrites([this] { charger(); });
}

void boiteauxlettres::recharger()
{
    if (!isLive() || m_enAttente)
        return;
    m_enAttente = true;
    Q_EMIT blocsChanged();
    charger();
}

void boiteauxlettres::charger()
{
    poll(
        ops::recupmessage(), [this](const ops::Mailbox &mailbox) { construireliste(mailbox); },
        [this](const Failure &) { construireliste({}); });
}

void boiteauxlettres::construireliste(const ops::Mailbox &mailbox)
{
    m_enAttente = false;
    // An answer that is not JSON (or none at all) leaves the list empty, without the line.
    if (mailbox.json) {
        m_blocs.clear();
        for (const Record &row : mailbox.rows)
            m_blocs.append(bloc(row));
        m_vide = mailbox.rows.isEmpty();
    }
    Q_EMIT blocsChanged();
}

void boiteauxlettres::retourmenu()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    open(screens::menu);
}

void boiteauxlettres::sonprofil(const QVariantMap &data)
{
    if (!isLive())
        return;
    open(screens::voirprofil, data);
}

void boiteauxlettres::supprimer(const QVariantMap &data)
{
    if (!isLive())
        return;
    m_indicesupprmess = data.value(wire::indice).toString();
    m_pseudosupprmess = data.value(wire::pseudo).toString();
    send(ops::supprimermessage(m_indicesupprmess, m_pseudosupprmess));
    open(screens::boiteauxlettres);
}

void boiteauxlettres::lire(const QVariantMap &data)
{
    if (!isLive())
        return;
    open(screens::liremessagebal, data);
}
