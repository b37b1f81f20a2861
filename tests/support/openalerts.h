#pragma once

#include "popup/alert.h"
#include "popup/alerthost.h"

#include <QStringList>

/// The messages of the alerts open now, oldest first.
inline QStringList openMessages()
{
    QStringList out;
    for (Alert *a : AlertHost::instance().alerts())
        if (a->isOpen())
            out << a->message();
    return out;
}
