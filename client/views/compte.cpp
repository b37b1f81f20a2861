#include "compte.h"

#include "app/screenstack.h"

void compte::retouraumenu()
{
    ScreenStack::instance().back();
}
