/*
 * Holds the one shared tuning, built with its defaults on first use.
 */
#include "mediatuning.h"

MediaTuning &MediaTuning::current()
{
    static MediaTuning tuning;
    return tuning;
}
