/*
 * Creates this device's webcam source and hands it to the taker.
 */
#include "photosources.h"

#include "prisedephoto.h"
#include "qtwebcam.h"

namespace PhotoSources {

void equip(Prise_de_Photo &taker)
{
    taker.setWebcam(new QtWebcam(&taker));
}

} // namespace PhotoSources
