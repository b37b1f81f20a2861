/*
 * Sends pseudonym searches and appends the members found to m_contenantvgroup, the list the view
 * reads. The first search polls on creation, while rechercher and recharger clear the list before
 * they ask. A contact press takes another path: transmissiondonnees keeps the member's data and
 * asks about the last message, then recupnbremessages either alerts or opens the contact screen
 * with that data.
 */
#include "recherche.h"

#include "app/genre.h"
#include "app/ops/members.h"
#include "app/ops/wire.h"
#include "app/screens.h"
#include "app/screenstack.h"

using namespace Qt::StringLiterals;

void recherche::created()
{
    // Whatever the server gives for the empty text is shown as a search's results.
    poll(ops::recuppseudo(m_pseudo),
        [this](const ops::FoundMembers &answer) { recuperationpseudo(answer); });
    startHeartbeat();
}

void recherche::rechercher()
{
    if (!isLive())
        return;
    // Cleared before the empty check, so an empty search also wipes the old results but leaves
    // m_pseudo, the text recharger repeats.
    m_contenantvgroup.clear();
    Q_EMIT resultatsChanged();
    if (m_tapepseudo.isEmpty()) {
        alert(u"Votre recherche est vide"_s);
        return;
    }
    m_pseudo = m_tapepseudo;
    // Signalled again because pseudo shares this signal and has just changed.
    Q_EMIT resultatsChanged();
    ask(ops::recuppseudo(m_pseudo),
        [this](const ops::FoundMembers &answer) { recuperationpseudo(answer); });
}

void recherche::recharger()
{
    // Answers append, so repeating a search still awaited could list its members twice.
    if (!isLive() || isBusy())
        return;
    m_contenantvgroup.clear();
    Q_EMIT resultatsChanged();
    ask(ops::recuppseudo(m_pseudo),
        [this](const ops::FoundMembers &answer) { recuperationpseudo(answer); });
}

void recherche::recuperationpseudo(const ops::FoundMembers &answer)
{
    if (answer.members.isEmpty())
        return;
    // Appended, not replaced: the answers of two searches that cross both show.
    for (const ops::FoundMember &m : answer.members) {
        m_contenantvgroup.append(QVariantMap { { wire::photo, m.photoa },
            { wire::pseudo, m.pseudo }, { u"libelle"_s, genre::article(m.genre) + u" contacter"_s },
            { u"donnees"_s,
                QVariantMap { { wire::pseudo, m.pseudo }, { wire::indice, m.indice } } } });
    }
    Q_EMIT resultatsChanged();
}

void recherche::transmissiondonnees(const QVariantMap &data)
{
    if (!isLive())
        return;
    // Kept in a member because the answer carries only the unread flag, and the contact screen
    // needs this data.
    m_nase = { { wire::pseudo, data.value(wire::pseudo) },
        { wire::indice, data.value(wire::indice) } };
    m_indicepseudo = data.value(wire::indice).toString();
    ask(ops::nbremessagesRecherche(m_indicepseudo),
        [this](const ops::LastMail &answer) { recupnbremessages(answer.unread); });
}

void recherche::recupnbremessages(bool unread)
{
    if (unread) {
        alert(
            u"Votre correspondant n'a pas encore lu votre dernier message.Attendez qu'il le lise"_s);
        return;
    }
    open(screens::contactbal, m_nase);
}

void recherche::retouraumenu()
{
    if (isLive())
        ScreenStack::instance().back();
}
