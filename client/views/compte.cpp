#include "compte.h"

#include "app/screenstack.h"

void compte::retouraumenu()
{
    stopHeartbeat();
    ScreenStack::instance().back();
}
