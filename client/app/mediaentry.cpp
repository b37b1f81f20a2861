// The media module's entry points, which the client core resolves by name (mediamodule.cpp).
#include "photosources.h"
#include "rtmpmedia.h"

extern "C" Q_DECL_EXPORT MediaFactory *velunorMediaFactory()
{
    static RtmpMediaFactory factory;
    return &factory;
}

extern "C" Q_DECL_EXPORT void velunorEquipPhotoSources(Prise_de_Photo &taker)
{
    PhotoSources::equip(taker);
}
