#pragma once

#include "engine/EngineConstants.h"

namespace engine
{
// The spectrum of a real signal: bin frameSize - k equals bin k. Writes bins 1
// to 4095 onto bins 8191 down to 4097; bins 0 and 4096 have no partner.
template <typename Bin>
void mirrorLowerHalf (Bin* spectrum)
{
    for (int k = 1; k < nyquistBin; ++k)
        spectrum[frameSize - k] = spectrum[k];
}
} // namespace engine
