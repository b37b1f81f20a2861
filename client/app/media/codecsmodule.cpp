// The codec module's entry points, which codecs.cpp resolves once it is loaded.
#include "decoder.h"
#include "encoder.h"

extern "C" Q_DECL_EXPORT MediaEncoder *velunorNewEncoder(const std::atomic_bool &abort)
{
    return new Encoder(abort);
}

extern "C" Q_DECL_EXPORT MediaDecoder *velunorNewDecoder(const std::atomic_bool &abort)
{
    return new Decoder(abort);
}
