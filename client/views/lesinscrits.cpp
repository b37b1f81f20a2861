/*
 * Shows the members page by page and lets the filters be edited in a panel on the same screen.
 * Every list request goes through demanderpage(), which combines the page asked for with the
 * current filter codes; its answer replaces the rows and redraws the page buttons. A contact click
 * takes a detour: the server first says whether the last message to that member is still unread,
 * and the contact screen opens only if it is not.
 */
#include "lesinscrits.h"

#include "Events/customevent.h"
#include "app/ops/members.h"
#include "app/ops/wire.h"
#include "app/screens.h"

using namespace Qt::StringLiterals;

namespace {

const QString listGroup = u"vgroupinscrits"_s;
const QString filterGroup = u"vgrouprecherche"_s;

} // namespace

// Up to five pages all get a button, and quellepage is left alone. From six on, six buttons run
// from two before the anchor to three after it, and the anchor is kept between 3 and nbrepages - 3
// so that they stay in range. Of 10 pages, page 5 gives buttons 3 to 8 with 5 in red; page 9 gives
// anchor 7 and buttons 5 to 10, none red, as red needs a number below 7.
QList<lesinscrits::PageButton> lesinscrits::pagination(
    unsigned nbrepages, unsigned page, unsigned &quellepage)
{
    QList<PageButton> buttons;
    unsigned first = 1, last = nbrepages;
    if (nbrepages >= 6) {
        if (page < 3)
            quellepage = 3;
        else if (page < nbrepages - 3)
            quellepage = page;
        else
            quellepage = nbrepages - 3;
        first = quellepage - 2;
        last = quellepage + 3;
    }
    // Signed, so that N - 3 stays negative below three pages instead of wrapping round.
    const qint64 redBelow = qint64(nbrepages) - 3;
    for (unsigned n = first; n <= last; ++n) {
        const bool red = n == quellepage && qint64(n) < redBelow;
        buttons.append({ n, red ? u"red"_s : u"black"_s });
    }
    return buttons;
}

void lesinscrits::created()
{
    setState(listGroup);
    startHeartbeat();
    demanderpage();
    // The list's row events reach onListEvent through the view.
}

QVariantList lesinscrits::pages() const
{
    QVariantList out;
    for (const PageButton &b : m_pages)
        out.append(QVariantMap { { wire::indice, b.indice }, { u"couleur"_s, b.couleur } });
    return out;
}

void lesinscrits::setEnfants(int enfants)
{
    if ((enfants != 1 && enfants != 2) || unsigned(enfants) == m_enfants)
        return;
    m_enfants = unsigned(enfants);
    Q_EMIT filtersChanged();
}

// Read afresh for each request, so a choice changed in the panel also counts for the next page
// button or reload, even without validerecherche().
ops::MemberFilters lesinscrits::filtres() const
{
    return { m_cheveuxx, m_yeuxx, m_ages, m_fumeurs, m_matrimoniales, m_religions, m_enfants,
        m_lesregions };
}

void lesinscrits::demanderpage()
{
    poll(
        ops::inscrits(m_page, filtres()),
        [this](const ops::MembersPage &answer) { recupdatas(answer); },
        // The rows and page buttons stay; the list says that the service does not answer.
        [this](const Failure &) { m_listeinscrits.markFailed(); });
}

void lesinscrits::recharger()
{
    if (isLive())
        demanderpage();
}

void lesinscrits::recupdatas(const ops::MembersPage &answer)
{
    m_nbrepages = answer.nbrepage;
    // m_quellepage goes in as well as out: below six pages it keeps the value transmission() gave
    // it.
    m_pages = pagination(m_nbrepages, m_page, m_quellepage);
    Q_EMIT pagesChanged();
    m_listeinscrits.setRows(answer.profils);
}

void lesinscrits::transmission(const QVariantMap &data)
{
    if (!isLive())
        return;
    m_quellepage = m_page = data.value(wire::indice).toUInt();
    // Redrawn at once from the last known page count; recupdatas() draws again when the answer
    // brings the current one.
    m_pages = pagination(m_nbrepages, m_page, m_quellepage);
    Q_EMIT pagesChanged();
    demanderpage();
}

void lesinscrits::affinerecherche()
{
    if (!isLive())
        return;
    // The panel opens before the answer, with the regions of an earlier one if there are any.
    setState(filterGroup);
    poll(ops::regionale(), [this](const ops::Regions &answer) { recupdonnees(answer); });
}

void lesinscrits::recupdonnees(const ops::Regions &answer)
{
    // An empty or unreadable answer keeps the choices of the last one.
    if (answer.regions.isEmpty())
        return;
    m_regions.clear();
    for (const ops::Region &r : answer.regions)
        m_regions.append(
            QVariantMap { { u"label"_s, r.nom_region }, { u"value"_s, r.code_region } });
    Q_EMIT regionsChanged();
}

void lesinscrits::retourinscrits()
{
    if (isLive())
        setState(listGroup);
}

void lesinscrits::validerecherche()
{
    if (!isLive())
        return;
    setState(listGroup);
    // The page is not reset: page 4 asks for page 4 of the filtered list.
    demanderpage();
}

void lesinscrits::onListEvent(const QString &type, const QVariantMap &data)
{
    if (!isLive())
        return;
    if (type == CustomEvent::CLICK_PROFIL) {
        open(screens::voirprofil, data);
    } else if (type == CustomEvent::CLICK_CONTACT) {
        m_destinataire = data.value(wire::pseudo).toString();
        // The answer says only read or unread, so the row is kept here for recupnbremessages() to
        // hand on.
        m_donnees = data;
        ask(ops::nbremessagesInscrits(m_destinataire),
            [this](const ops::LastMail &answer) { recupnbremessages(answer.unread); });
    }
}

void lesinscrits::recupnbremessages(bool unread)
{
    if (unread) {
        alert(
            u"Votre correspondant n'a pas encore lu votre dernier message.Attendez qu'il le lise"_s);
        return;
    }
    // The member whose contact button was used last, whichever answer this is.
    open(screens::contactbalinscrits, m_donnees);
}

void lesinscrits::retourmenu()
{
    if (isLive())
        open(screens::menu);
}

void lesinscrits::setState(const QString &state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}
