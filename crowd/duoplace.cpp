#include "app/medialink.h"
#include "app/ops/duo.h"
#include "member.h"
#include "places.h"
#include "tally.h"

using namespace Qt::StringLiterals;

namespace {
// No line of one's own this close to leaving: the partner polls once a second and must see it.
constexpr int QuietBeforeLeavingMs = 4000;
} // namespace

DuoPlace::DuoPlace(CrowdMember &member, const QString &partner)
    : CrowdPlace(member)
    , m_partner(partner)
{
    connectMedia([](bool) {});
    member.every(this, 1000, [this] {
        m_member.call(this, ops::quitter2duo(m_partner), [this](const ops::PartnerLeft &answer) {
            if (answer.left)
                partnerLeft();
        });
    });
    member.every(this, 1000, [this] {
        const qint64 asked = m_member.tallyNow();
        m_member.call(this, ops::conversationduo(m_partner),
            [this, asked](const ops::DuoConversation &answer) { conversation(answer, asked); });
    });
    member.every(this, 1000, [this] { m_member.fire(ops::deconnexionduo(m_partner)); });

    const Behaviour &b = member.behaviour();
    const int stay = member.draw(b.duoStay);
    int at = 0;
    const int lines = b.lines > 0 ? 1 + member.draw({ 0, b.lines - 1 }) : 0;
    for (int i = 0; i < lines; ++i) {
        at += member.draw(b.lineDelay);
        if (at > stay - QuietBeforeLeavingMs)
            break;
        member.after(this, at, [this, i] {
            if (m_member.quiet())
                return;
            const QString line = m_member.mark(Tally::DuoLine,
                m_member.sayInTurn(m_member.behaviour().phrases.duoLines, i, m_partner), m_partner);
            m_member.fire(ops::envoimessageduo(m_partner, line),
                [member = &m_member, line](bool stored) { member->tallySent(line, stored); });
        });
    }
    member.after(this, stay, [this] {
        qCInfo(lcCrowd).noquote() << m_member.pseudo() << "leaves the duo with" << m_partner;
        m_member.goHome();
    });
    if (member.quiet())
        quiesce();
}

void DuoPlace::conversation(const ops::DuoConversation &answer, qint64 askedAt)
{
    // An ended duo answers nothing, not even its heading.
    if (!answer.messages.isEmpty())
        m_member.tallyDuoRead(m_partner, askedAt);
    // The server writes each line as "author : text"; a line repeated in one answer would be
    // a second stored copy.
    const QString from = m_partner + u" : "_s;
    QHash<QString, int> copies;
    for (const QString &line : answer.messages)
        if (line.startsWith(from))
            m_member.tallyReceived(line, QString::number(++copies[line]));
}

void DuoPlace::partnerLeft()
{
    if (std::exchange(m_over, true))
        return;
    qCInfo(lcCrowd).noquote() << m_partner << "left the duo with" << m_member.pseudo();
    m_member.goHome();
}

void DuoPlace::quiesce()
{
    m_member.after(this, QuietBeforeLeavingMs, [this] { m_member.goHome(); });
}

void DuoPlace::leave()
{
    // Whoever leaves first tells the server; the partner's departure needs no word.
    if (!m_over)
        m_member.fire(ops::quitterduo(m_partner));
    m_over = true;
    if (m_link)
        m_link->close();
}
