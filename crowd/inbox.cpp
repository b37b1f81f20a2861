/*
 * Polls the count of live messages while the member is at home, reads the list when the count
 * calls for it, and decides on each fresh row: clear, answer, ignore, accept, refuse or leave it.
 * The RowBook carries the state of rows from one poll to the next, under a key that follows a row
 * from the list to the server's answer. A row whose decision is delayed is taken first and closed
 * later with done() or leave(). First messages from write() do not go through the book.
 */
#include "inbox.h"

#include "app/ops/live.h"
#include "app/ops/wire.h"
#include "member.h"
#include "tally.h"

using namespace Qt::StringLiterals;

namespace {
// An answer quotes the message answered, as the answer screen does; a very long exchange is
// quoted from its start only, so that the answer stays within the server's limit on a text.
constexpr int QuotedAtMost = 4000;
} // namespace

Inbox::Inbox(CrowdMember &member)
    : QObject(&member)
    , m_member(member)
{
}

void Inbox::start()
{
    m_member.every(this, 2000, [this] {
        if (m_member.atHome())
            m_member.call(this, ops::nbremessagesLobby(),
                [this](const ops::LiveMessageCount &answer) { count(answer.count); });
    });
    m_member.repeat(this, m_member.behaviour().writeEvery, [this] { write(); });
}

void Inbox::count(const QString &count)
{
    // Only a row beyond those left as they are is worth a look at the list.
    if (m_fetching || !m_book.worthReading(count.toInt()))
        return;
    // One list at a time: counts are asked for every 2 s, and a slow list would otherwise be
    // requested twice. Both outcomes must clear the flag, or one failed read would stop the inbox
    // for good.
    m_fetching = true;
    // m_book.reading() runs while the capture is built, before call() sends the request, so `read`
    // dates from the asking and not from the answer.
    m_member.call(
        this, ops::messages(),
        [this, read = m_book.reading()](const ops::LiveMessages &answer) {
            m_fetching = false;
            rows(answer, read);
        },
        [this](const Failure &) { m_fetching = false; });
}

void Inbox::rows(const ops::LiveMessages &answer, quint64 read)
{
    QStringList keys;
    QHash<QString, Record> byKey;
    for (const Record &row : answer.rows) {
        const QString auteur = row.value(wire::auteur).toString();
        const bool request = ops::liveMessageKind(auteur, row.value(wire::message).toString())
            == ops::LiveMessageKind::DuoRequest;
        // Duo requests are named by their author; every other row by its number.
        keys << (request ? u"duo:"_s + auteur : row.value(wire::indice).toString());
        // Two requests from one author share a key, "duo:lea" for an author lea, and the last row
        // listed wins; a text row numbered 12 has the key "12".
        byKey.insert(keys.last(), row);
    }
    for (const QString &key : m_book.fresh(keys, read))
        handle(key, byKey.value(key));
}

void Inbox::handle(const QString &key, const Record &row)
{
    const QString auteur = row.value(wire::auteur).toString();
    const QString indice = row.value(wire::indice).toString();
    switch (ops::liveMessageKind(auteur, row.value(wire::message).toString())) {
    case ops::LiveMessageKind::IgnoredNotice:
        return settle(key, ops::supprmess(indice));
    case ops::LiveMessageKind::RefusalNotice:
        return settle(key, ops::effaceduo(indice));
    case ops::LiveMessageKind::DuoRequest:
        if (!m_member.links().playsWith(auteur))
            break;
        // Taken before the delay, not after it: the row stays on the server meanwhile and the
        // polling goes on, so it can be listed again before decideDuo() runs.
        m_book.take(key);
        m_member.noticed(auteur);
        m_member.after(this, m_member.draw(m_member.behaviour().acceptDelay),
            [this, key, auteur] { decideDuo(key, auteur); });
        return;
    case ops::LiveMessageKind::TextMessage:
        if (!m_member.links().playsWith(auteur))
            break;
        m_member.tallyReceived(row.value(wire::message).toString(), indice);
        m_book.take(key);
        m_member.noticed(auteur);
        // The timer hangs on the inbox and not on the place, so a change of place in the meantime
        // does not cancel the answer.
        m_member.after(this, m_member.draw(m_member.behaviour().answerDelay),
            [this, key, row] { answer(key, row); });
        return;
    }
    m_book.leave(key);
}

void Inbox::answer(const QString &key, const Record &row)
{
    const QString auteur = row.value(wire::auteur).toString();
    const QString indice = row.value(wire::indice).toString();
    if (m_member.quiet())
        return m_book.leave(key);
    if (!m_member.chance(m_member.behaviour().answerChance))
        return settle(key, ops::ignorer(indice));
    qCInfo(lcCrowd).noquote() << m_member.pseudo() << "answers" << auteur;
    const QString reply = m_member.mark(
        Tally::Live, m_member.say(m_member.behaviour().phrases.answers, auteur), auteur);
    // The two texts as the answer screen builds them.
    const QString textearea = reply + u"<br>Message precedent de "_s + auteur + u':';
    const QString previous = row.value(wire::message).toString().left(QuotedAtMost) + u"<br>"_s;
    m_member.fire(ops::arearepondrelive(auteur, textearea, previous, indice),
        [this, key, reply](bool stored) {
            m_member.tallySent(reply, stored);
            m_book.done(key, stored);
        });
}

void Inbox::decideDuo(const QString &key, const QString &auteur)
{
    if (m_member.quiet())
        return m_book.leave(key);
    // Someone already in a duo refuses the next one.
    if (!m_member.atHome() || !m_member.chance(m_member.behaviour().acceptChance)) {
        qCInfo(lcCrowd).noquote() << m_member.pseudo() << "refuses the duo asked by" << auteur;
        return settle(key, ops::refusduo(auteur), RowBook::After::Removed);
    }
    // acceptDuo() leaves the place at once, so atHome() is false until the server answers, and
    // another request falling due in that time is refused.
    qCInfo(lcCrowd).noquote() << m_member.pseudo() << "accepts the duo asked by" << auteur;
    // Accepted or refused, the request is gone from the server: the same member may ask again.
    m_member.acceptDuo(auteur, [this, key, auteur](bool joined) {
        if (joined)
            m_book.done(key, true, RowBook::After::Removed);
        else // he had gone into another duo
            settle(key, ops::refusduo(auteur), RowBook::After::Removed);
    });
}

void Inbox::write()
{
    const QString other = m_member.somebody();
    if (m_member.quiet() || !m_member.atHome() || other.isEmpty())
        return;
    // The contact check comes first, and nothing is written while it reports `unread`. Quiet is
    // tested again in the answer because quiesce() may have come in between.
    m_member.call(this, ops::lecontacterlive(other), [this, other](const ops::ContactCheck &check) {
        if (check.unread || m_member.quiet())
            return;
        const QString text = m_member.mark(
            Tally::Live, m_member.say(m_member.behaviour().phrases.openers, other), other);
        m_member.fire(ops::areacontacter(other, text),
            [member = &m_member, text](bool stored) { member->tallySent(text, stored); });
    });
}

void Inbox::settle(const QString &key, const Request &request, RowBook::After after)
{
    // Taken before the sending, so that a poll made during the request finds the row already in
    // hand; done() then gets the outcome, failure included.
    m_book.take(key);
    m_member.fire(request, [this, key, after](bool stored) { m_book.done(key, stored, after); });
}
