#include "menu.h"

using namespace Qt::StringLiterals;

void menu::created()
{
    send(
        "nombremessagesbal", {}, [this](const QByteArray &body) { recupdonnees(body); },
        [this] { setMess(m_mess, false); });
    startHeartbeat();
}

void menu::leaveFor(const QString &kind)
{
    stopHeartbeat();
    open(kind);
}

void menu::recupdonnees(const QByteArray &body)
{
    setMess(results::text(results::jsonObject(body).value(u"nbremessages"_s)), false);
}

void menu::setMess(const QString &mess, bool loading)
{
    if (mess == m_mess && loading == m_messLoading)
        return;
    m_mess = mess;
    m_messLoading = loading;
    Q_EMIT messChanged();
}
