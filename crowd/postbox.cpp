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
    if (m_fetching || count.toInt() <= m_left.size() + m_pending.size())
        return;
    m_fetching = true;
    m_member.call(
        this, ops::recupmessage(),
        [this](const ops::Mailbox &answer) {
            m_fetching = false;
            rows(answer);
        },
        [this](const Failure &) { m_fetching = false; });
}

void Postbox::rows(const ops::Mailbox &answer)
{
    QSet<QString> listed;
    for (const Record &row : answer.rows) {
        const QString indice = row.value(wire::indice).toString();
        const QString auteur = row.value(wire::auteur).toString();
        listed.insert(indice);
        if (m_pending.contains(indice) || m_left.contains(indice))
            continue;
        if (!m_member.links().playsWith(auteur)) {
            m_left.insert(indice);
            continue;
        }
        m_pending.insert(indice);
        m_member.noticed(auteur);
        read(indice, auteur);
    }
    m_left.intersect(listed);
}

void Postbox::read(const QString &indice, const QString &auteur)
{
    m_member.call(
        this, ops::infomessage(indice),
        [this, indice, auteur](const ops::Mail &mail) {
            m_member.tallyReceived(mail.message, indice);
            if (m_member.quiet() || !m_member.chance(m_member.behaviour().mailAnswerChance))
                return drop(indice, auteur);
            m_member.after(this, m_member.draw(m_member.behaviour().mailAnswerDelay),
                [this, indice, auteur] { answer(indice, auteur); });
        },
        [this, indice](const Failure &) { m_pending.remove(indice); });
}

void Postbox::answer(const QString &indice, const QString &auteur)
{
    if (m_member.quiet())
        return drop(indice, auteur);
    qCInfo(lcCrowd).noquote() << m_member.pseudo() << "answers the mail of" << auteur;
    const QString text = m_member.mark(
        Tally::Mail, m_member.say(m_member.behaviour().phrases.mail, auteur), auteur);
    m_member.fire(ops::repondrebals(auteur, indice, text, ops::newMailKey()).request,
        [this, indice, auteur, text](bool stored) {
            m_member.tallySent(text, stored);
            drop(indice, auteur);
        });
}

void Postbox::drop(const QString &indice, const QString &auteur)
{
    // Read and answered mail goes, so that the mailbox holds only what is new.
    m_member.fire(
        ops::supprimermessage(indice, auteur), [this, indice](bool) { m_pending.remove(indice); });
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
