/*
 * Runs a member's stay in the chat room on repeating timers that poll the presence list and the
 * board. Each presence answer drives the greetings and the choice of whom to watch. The watched
 * name is kept apart from the stream that plays it, so playback can resume on a new media
 * connection.
 */
#include "app/medialink.h"
#include "app/ops/room.h"
#include "app/ops/shell.h"
#include "app/ops/wire.h"
#include "member.h"
#include "places.h"
#include "tally.h"

using namespace Qt::StringLiterals;

namespace {
// A slot's picture is small: nobody looks at it, it is played so that the watch is real.
constexpr QSize SlotSize { 160, 120 };
} // namespace

RoomPlace::RoomPlace(CrowdMember &member)
    : CrowdPlace(member)
{
    // Captures the member, not the place: fire() is given no context object, so the callback does
    // not rely on the place still existing.
    member.fire(ops::insertionpseudodanschatroom(), [member = &member](bool stored) {
        if (stored && member->links().tally)
            member->links().tally->enteredRoom(member->pseudo());
    });
    const bool media = connectMedia([this](bool published) {
        m_member.fire(ops::camoupascam(published));
        play(); // on a new connection after one was lost
    });
    if (!media)
        member.fire(ops::camoupascam(false));
    member.every(this, 3000, [this] {
        m_member.call(this, ops::recuperationpseudo(),
            [this](const ops::RoomPresence &answer) { presence(answer); });
    });
    member.every(this, 2000, [this] {
        // Taken before the request goes out, so a line stored while it is under way does not count
        // as missed by this poll.
        const qint64 asked = m_member.tallyNow();
        m_member.call(this, ops::recuperationmessages(),
            [this, asked](const ops::RoomBoard &answer) { board(answer, asked); });
    });
    member.every(
        this, 5000, [this] { m_member.call(this, ops::quelpseudomematte(), [](auto) {}); });
    member.every(this, 2000, [this] { m_member.fire(ops::deconnexion()); });
    member.repeat(this, member.behaviour().boardEvery, [this] {
        if (!m_member.quiet())
            say(m_member.say(m_member.behaviour().phrases.board, {}));
    });
}

void RoomPlace::say(const QString &text)
{
    const QString line = m_member.mark(Tally::Room, text, {});
    m_member.fire(ops::jenvoimonmessage(line),
        [member = &m_member, line](bool stored) { member->tallySent(line, stored); });
}

// Arrivals are found against m_present before it is replaced, and the first list greets nobody. If
// the watched member has gone, unwatch() clears the name and this same call can already schedule a
// successor.
void RoomPlace::presence(const ops::RoomPresence &answer)
{
    QStringList present;
    for (const Record &row : answer.reponses) {
        const QString other = row.value(wire::pseudo).toString();
        if (other != m_member.pseudo() && m_member.links().playsWith(other))
            present << other;
    }
    // Somebody who comes in once the member is there is greeted now and then.
    for (const QString &other : present)
        if (m_greets && !m_present.contains(other) && !m_member.quiet()
            && m_member.chance(m_member.behaviour().greetChance))
            say(m_member.say(m_member.behaviour().phrases.greetings, other));
    m_greets = true;
    m_present = present;
    if (!m_watched.isEmpty() && !present.contains(m_watched))
        unwatch();
    if (m_watched.isEmpty() && !m_choosing && !present.isEmpty()
        && !m_member.behaviour().watchDelay.never()) {
        // Keeps polls during the delay from starting more timers. The pick uses m_present as it
        // stands when the delay ends; were it empty, the upper bound would be -1.
        m_choosing = true;
        m_member.after(this, m_member.draw(m_member.behaviour().watchDelay), [this] {
            m_choosing = false;
            if (!m_present.isEmpty() && m_watched.isEmpty())
                watch(m_present.at(m_member.draw({ 0, int(m_present.size()) - 1 })));
        });
    }
}

void RoomPlace::watch(const QString &pseudo)
{
    qCInfo(lcCrowd).noquote() << m_member.pseudo() << "watches" << pseudo << "in the room";
    m_watched = pseudo;
    // The server learns who watches whom from this request alone; the stream is played too.
    m_member.call(this, ops::ilaunecamoupas(ops::Slot::One, pseudo), [](auto) {});
    play();
}

// If the link is null or not yet connected nothing starts, but m_watched stays set and the
// connection's callback calls this again.
void RoomPlace::play()
{
    if (m_slot)
        m_slot->close(); // of a connection lost
    if (!m_watched.isEmpty() && m_link && m_link->isConnected())
        m_slot = m_link->play(m_watched, &m_sink, SlotSize, MediaLink::Sound::LeftOut);
}

void RoomPlace::unwatch()
{
    m_watched.clear();
    if (m_slot)
        m_slot->close();
}

void RoomPlace::board(const ops::RoomBoard &answer, qint64 askedAt)
{
    m_member.tallyRoomRead(askedAt);
    // Ranks equal lines within one answer: two lines "hi" become copies 1 and 2, and the next poll
    // counts from 1 again.
    QHash<QString, int> copies;
    for (const ops::RoomMessage &line : answer.lines)
        if (line.pseudo != m_member.pseudo())
            m_member.tallyReceived(line.message, QString::number(++copies[line.message]));
}

void RoomPlace::leave()
{
    m_member.fire(ops::effacerpseudoduchatroom());
    unwatch();
    if (m_link)
        m_link->close();
}
