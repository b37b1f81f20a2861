/*
 * Shows the message held in the screen's data, with its line breaks made real, and offers three
 * ways on: go back, ignore it and go back, or answer it.
 */
#include "liremesmessdirect.h"

#include "app/ops/live.h"
#include "app/screens.h"
#include "app/screenstack.h"
#include "session/sessionpseudo.h"

using namespace Qt::StringLiterals;

QString liremesmessdirect::shown(QString stored)
{
    return stored.replace(u"<br>"_s, u"\n"_s, Qt::CaseInsensitive);
}

void liremesmessdirect::created()
{
    const QString stored = m_data.value(wire::message).toString();
    m_message = shown(stored);
    Q_EMIT messageChanged();
    // The session gets the text as stored, "<br>" marks included, not the converted one.
    sessionpseudo::instance().setMessageprecedent(stored);
    startHeartbeat();
}

void liremesmessdirect::retourpageprecedente()
{
    // A view still shown during its exit transition must not act for its ended screen.
    if (!isLive())
        return;
    ScreenStack::instance().back();
}

void liremesmessdirect::ignoremessage()
{
    if (!isLive())
        return;
    send(ops::ignorer(m_data.value(wire::indice).toString()));
    retourpageprecedente();
}

void liremesmessdirect::repondreaumessage()
{
    if (!isLive())
        return;
    open(screens::textarearepondremessagedirectlive, m_data);
}
