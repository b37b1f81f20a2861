#pragma once

#include "popup/alert.h"
#include "popup/alerthost.h"

#include <QStringList>

/// The messages of the open pop-ups; each of these screens' pop-ups is a message with the
/// title "Attention" and the width 200.
inline QStringList alertMessages()
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        out << (a->titre() == QLatin1String("Attention") && a->width() == 200 && a->okBool()
                ? a->message()
                : QStringLiteral("unusual pop-up: ") + a->titre());
    return out;
}

/// Closes every open pop-up, as the member would.
inline void closeAlerts()
{
    for (Alert *a : AlertHost::instance().alerts())
        a->titleWindowClosed();
}
