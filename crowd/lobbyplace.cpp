#include "app/medialink.h"
#include "app/ops/duo.h"
#include "app/ops/live.h"
#include "app/ops/shell.h"
#include "app/ops/wire.h"
#include "member.h"
#include "places.h"

using namespace Qt::StringLiterals;

namespace {
// How soon a lost media connection is made again, and again while the server does not answer.
constexpr int MediaRetryMs = 1000;
} // namespace

CrowdPlace::CrowdPlace(CrowdMember &member)
    : QObject(&member)
    , m_member(member)
{
}

bool CrowdPlace::connectMedia(std::function<void(bool published)> then)
{
    if (!m_member.links().media)
        return false;
    m_published = std::move(then);
    openMedia();
    return true;
}

void CrowdPlace::openMedia()
{
    MediaLink *link = m_member.links().media->connection(this);
    m_link = link;
    connect(link, &MediaLink::lost, this, [this, link] { mediaLost(link); });
    connect(link, &MediaLink::connected, this, [this, link] {
        if (property("left").toBool() || link != m_link)
            return;
        // No preview: nobody looks at the crowd's own screens.
        MediaStream *camera = m_link->publishCamera(m_member.pseudo(), nullptr);
        if (camera)
            connect(camera, &MediaStream::stopped, this, [this, link] { mediaLost(link); });
        if (camera && std::exchange(m_lost, false))
            qCInfo(lcCrowd).noquote() << m_member.pseudo() << "publishes the camera again";
        m_published(camera != nullptr);
    });
    link->connectTo(m_member.links().mediaAddress);
}

void CrowdPlace::mediaLost(MediaLink *link)
{
    if (property("left").toBool() || link != m_link)
        return;
    if (!std::exchange(m_lost, true))
        qCInfo(lcCrowd).noquote() << m_member.pseudo() << "lost the media server, trying again";
    m_link = nullptr;
    // Not deleted at once: the link may be the one calling.
    link->close();
    link->deleteLater();
    m_member.after(this, MediaRetryMs, [this] { openMedia(); });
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
