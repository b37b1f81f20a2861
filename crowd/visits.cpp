/*
 * Polls the entries of visitors and crushes and reacts to each new one with a crush, a profile
 * visit, both or neither. noticed() is also the way in for other parts of the member, such as the
 * mailbox, and leads to the same visit(). What was seen, crushed and visited is remembered here,
 * so that repeated polls do not repeat the reactions.
 */
#include "visits.h"

#include "app/ops/members.h"
#include "member.h"

using namespace Qt::StringLiterals;

namespace {
// One visit to a profile is enough for a while.
constexpr qint64 RevisitMs = 10 * 60 * 1000;
} // namespace

Visits::Visits(CrowdMember &member)
    : QObject(&member)
    , m_member(member)
{
}

void Visits::start()
{
    m_member.every(this, m_member.behaviour().interestPollMs, [this] {
        if (m_member.atHome())
            m_member.call(this, ops::coupdefoudre(),
                [this](const ops::Interests &answer) { entries(answer); });
    });
}

void Visits::noticed(const QString &pseudo)
{
    if (m_member.links().playsWith(pseudo) && m_member.chance(m_member.behaviour().visitChance))
        visit(pseudo);
}

void Visits::visit(const QString &pseudo)
{
    const qint64 now = m_member.links().scheduler->elapsedMs();
    // A profile visited at 100000 ms is skipped until 700000 ms.
    if (m_member.quiet() || (m_visited.contains(pseudo) && now - m_visited[pseudo] < RevisitMs))
        return;
    // Noted before the request, so a failed one also waits out the interval.
    m_visited.insert(pseudo, now);
    qCInfo(lcCrowd).noquote() << m_member.pseudo() << "visits the profile of" << pseudo;
    // Reading the profile is the visit: the server records it for its owner to see.
    m_member.call(this, ops::recupprofilMembre(pseudo), [](const ops::MemberProfile &) {});
}

void Visits::entries(const ops::Interests &answer)
{
    // True for the first answer only: its entries are remembered below but get no reaction.
    const bool first = !std::exchange(m_polled, true);
    for (const ops::Interest &entry : answer.entries) {
        const QString key = entry.pseudovisiteur + u' ' + entry.datejour + u' ' + entry.heurejour;
        if (m_seen.contains(key))
            continue;
        // Remembered before the checks, so an entry that arrives while the member is quiet is not
        // taken up later.
        m_seen.insert(key);
        const QString other = entry.pseudovisiteur;
        if (first || m_member.quiet() || !m_member.links().playsWith(other))
            continue;
        // Only a successful draw adds the name, so a later entry from the same member can draw
        // again.
        if (!m_crushed.contains(other) && m_member.chance(m_member.behaviour().crushBackChance)) {
            m_crushed.insert(other);
            qCInfo(lcCrowd).noquote() << m_member.pseudo() << "sends a crush to" << other;
            m_member.call(this, ops::requetecoupdecoeur(other), [](const ops::CrushAnswer &) {});
        }
        noticed(other);
    }
}
