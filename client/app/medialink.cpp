/*
 * Turns the media host of the current settings into an address and passes it to the link's own
 * connectTo().
 */
#include "medialink.h"

#include "environment.h"
#include "media/mediaaddress.h"

void MediaLink::connectToServer()
{
    connectTo(mediaaddress::of(Environment::instance().settings().mediaHost));
}
