/*
 * Asks for the mailbox count once, at creation; a failure ends the loading state as an answer
 * does, but keeps the text already in m_mess.
 */
#include "menu.h"

#include "app/ops/shell.h"

void menu::created()
{
    poll(
        ops::nombremessagesbal(),
        [this](const ops::MailCount &answer) { recupdonnees(answer.count); },
        [this](const Failure &) { setMess(m_mess, false); });
    startHeartbeat();
}

void menu::recupdonnees(const QString &count)
{
    setMess(count, false);
}

void menu::setMess(const QString &mess, bool loading)
{
    if (mess == m_mess && loading == m_messLoading)
        return;
    m_mess = mess;
    m_messLoading = loading;
    Q_EMIT messChanged();
}
