/*
 * Polls the mail count and, when the list may hold something new, fetches it and takes each mail
 * from somebody the member plays with through read(), perhaps a delayed answer(), and then drop().
 * The row book holds this chain together: a mail is taken before its first request and stays
 * pending until done() reports that the read failed or the deletion ended. write() runs beside it
 * on its own timer and never touches the book.
 */
#include "postbox.h"

#include "app/ops/mail.h"
#include "app/ops/shell.h"
#include "app/ops/wire.h"
#include "member.h"
#include "tally.h"

using namespace Qt::StringLiterals;

Postbox::Postbox(CrowdMember &member)
    : QObject(&member)
    , m_member(member)
{
}

void Postbox::start()
{
    m_member.every(this, m_member.behaviour().mailPollMs, [this] {
        if (m_member.atHome())
            m_member.call(this, ops::nombremessagesbal(),
                [this](const ops::MailCount &answer) { count(answer.count); });
    });
    m_member.repeat(this, m_member.behaviour().mailEvery, [this] { write(); });
}

void Postbox::count(const QString &count)
{
    // One list at a time. With three mails left as they are, a count of 3 fetches nothing and a
    // count of 4 fetches the list; text that is no number counts as 0.
    if (m_fetching || !m_book.worthReading(count.toInt()))
        return;
    m_fetching = true;
    // The list gets its number when it is asked for, so that fresh() can compare it with the end
    // of an action. Both callbacks clear m_fetching, or one failure would end all later fetches.
    m_member.call(
        this, ops::recupmessage(),
        [this, read = m_book.reading()](const ops::Mailbox &answer) {
            m_fetching = false;
            rows(answer, read);
        },
        [this](const Failure &) { m_fetching = false; });
}

void Postbox::rows(const ops::Mailbox &answer, quint64 read)
{
    QStringList keys;
    QHash<QString, QString> authors;
    for (const Record &row : answer.rows) {
        keys << row.value(wire::indice).toString();
        authors.insert(keys.last(), row.value(wire::auteur).toString());
    }
    for (const QString &indice : m_book.fresh(keys, read)) {
        const QString auteur = authors.value(indice);
        if (!m_member.links().playsWith(auteur)) {
            m_book.leave(indice);
            continue;
        }
        // Taken before the request goes out, because the next list may still show this mail while
        // it is read or waits for its answer.
        m_book.take(indice);
        m_member.noticed(auteur);
        this->read(indice, auteur);
    }
}

void Postbox::read(const QString &indice, const QString &auteur)
{
    m_member.call(
        this, ops::infomessage(indice),
        [this, indice, auteur](const ops::Mail &mail) {
            // Tallied before the draw, so that mail left without an answer counts too.
            m_member.tallyReceived(mail.message, indice);
            if (m_member.quiet() || !m_member.chance(m_member.behaviour().mailAnswerChance))
                return drop(indice, auteur);
            m_member.after(this, m_member.draw(m_member.behaviour().mailAnswerDelay),
                [this, indice, auteur] { answer(indice, auteur); });
        },
        [this, indice](const Failure &) { m_book.done(indice, false); });
}

void Postbox::answer(const QString &indice, const QString &auteur)
{
    // Checked again, since the member may have gone quiet during the delay.
    if (m_member.quiet())
        return drop(indice, auteur);
    qCInfo(lcCrowd).noquote() << m_member.pseudo() << "answers the mail of" << auteur;
    const QString text = m_member.mark(
        Tally::Mail, m_member.say(m_member.behaviour().phrases.mail, auteur), auteur);
    m_member.fire(ops::repondrebals(auteur, indice, text, ops::newMailKey()).request,
        [this, indice, auteur, text](bool stored) {
            m_member.tallySent(text, stored);
            // The mail goes whether or not the answer was stored.
            drop(indice, auteur);
        });
}

// A failed deletion frees the key without marking it done, so a later list offers the mail again.
void Postbox::drop(const QString &indice, const QString &auteur)
{
    // Read and answered mail goes, so that the mailbox holds only what is new.
    m_member.fire(ops::supprimermessage(indice, auteur),
        [this, indice](bool stored) { m_book.done(indice, stored); });
}

void Postbox::write()
{
    const QString other = m_member.somebody();
    if (m_member.quiet() || !m_member.atHome() || other.isEmpty())
        return;
    const QString text = m_member.mark(
        Tally::Mail, m_member.say(m_member.behaviour().phrases.openers, other), other);
    m_member.fire(ops::envoimessage(other, text, ops::newMailKey()),
        [member = &m_member, text](bool stored) { member->tallySent(text, stored); });
}
