#include "liremesmessdirect.h"

#include "app/screenstack.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

QString liremesmessdirect::shown(QString stored)
{
    return stored.replace(u"<br>"_s, u"\n"_s, Qt::CaseInsensitive);
}

void liremesmessdirect::created()
{
    const QString stored = m_data.value(u"message"_s).toString();
    m_message = shown(stored);
    Q_EMIT messageChanged();
    sessionpseudo::instance().setMessageprecedent(stored);
    startHeartbeat();
}

void liremesmessdirect::retourpageprecedente()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    stopHeartbeat();
    ScreenStack::instance().back();
}

void liremesmessdirect::ignoremessage()
{
    if (!isLive())
        return;
    send(u"ignorer"_s, { { u"indice"_s, m_data.value(u"indice"_s).toString() } });
    retourpageprecedente();
}

void liremesmessdirect::repondreaumessage()
{
    if (!isLive())
        return;
    stopHeartbeat();
    open(u"textarearepondremessagedirectlive"_s, m_data);
}
