#include "app/medialink.h"
#include "app/ops/duo.h"
#include "app/ops/live.h"
#include "app/ops/shell.h"
#include "app/ops/wire.h"
#include "member.h"
#include "places.h"

using namespace Qt::StringLiterals;

CrowdPlace::CrowdPlace(CrowdMember &member)
    : QObject(&member)
    , m_member(member)
{
}

MediaLink *CrowdPlace::connectMedia(std::function<void(bool published)> then)
{
    MediaFactory *media = m_member.links().media;
    if (!media)
        return nullptr;
    m_link = media->connection(this);
    connect(m_link, &MediaLink::connected, this, [this, then] {
        if (property("left").toBool())
            return;
        // No preview: nobody looks at the crowd's own screens.
        then(m_link->publishCamera(m_member.pseudo(), nullptr) != nullptr);
    });
    m_link->connectTo(m_member.links().mediaAddress);
    return m_link;
}

LobbyPlace::LobbyPlace(CrowdMember &member)
    : CrowdPlace(member)
{
    member.refreshPeople();
    member.every(this, 2000, [this] { m_member.fire(ops::deconnexion()); });
    // The duo watch keeps one request at a time, as the lobby does.
    member.every(this, 1000, [this] {
        if (std::exchange(m_watching, true))
            return;
        m_member.call(
            this, ops::duoaccepte(),
            [this](const ops::DuoWatch &watch) {
                m_watching = false;
                if (watch.accepted)
                    m_member.joinDuo(watch.duo.value(wire::destinataire).toString());
            },
            [this](const Failure &) { m_watching = false; });
    });
    member.repeat(this, member.behaviour().askEvery, [this] { ask(); });
}

void LobbyPlace::ask()
{
    const QString other = m_member.somebody();
    if (m_member.quiet() || other.isEmpty())
        return;
    m_member.call(this, ops::lecontacterlive(other), [this, other](const ops::ContactCheck &check) {
        if (check.mayAsk)
            askNow(other);
    });
}

void LobbyPlace::askNow(const QString &other)
{
    m_member.call(this, ops::demandeduolive(other), [this, other](const ops::DuoRequestAnswer &a) {
        if (a.alreadyAsked || a.limitReached || a.partnerInDuo)
            return;
        qCInfo(lcCrowd).noquote() << m_member.pseudo() << "asks" << other << "for a duo";
        // A request left unanswered is taken back, wherever the member is by then (one that
        // became a duo is no longer pending, and stays).
        CrowdMember *member = &m_member;
        member->after(member, member->behaviour().askWaitMs,
            [member, other] { member->fire(ops::abandonduo(other, {})); });
    });
}
