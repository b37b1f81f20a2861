#include "medialink.h"

#include "environment.h"
#include "media/mediaconnection.h"

void MediaLink::connectToServer()
{
    connectTo(MediaConnection::address(Environment::instance().settings().mediaHost));
}
