#include "engine/ParameterMapping.h"

#include <cmath>

namespace
{
constexpr double gainRangeDb = 120.0;
constexpr double gainFloorDb = -60.0;

// A choice among four values, switching at the quarters of the range.
double pickQuarter (double x, double a, double b, double c, double d)
{
    if (x < 0.25) return a;
    if (x < 0.5)  return b;
    if (x < 0.75) return c;
    return d;
}

double switchValue (double x)
{
    return x >= 0.5 ? 1.0 : 0.0;
}

// Lows and Highs are computed in single precision; the rounding of each step is
// part of what hosts display, so keep the order of the operations.
double lowsHz (double x)
{
    const auto p = (float) x;
    const auto oneOver99 = (float) (1.0 / 99.0);
    return (double) (((powf (10.0f, p + p) - 1.0f) * oneOver99) * 500.0f);
}

double highsHz (double x)
{
    const auto p = (float) x;
    const auto oneThird = (float) (1.0 / 3.0);
    return (double) (((powf (2.0f, p + p) - 1.0f) * oneThird) * 22000.0f + 2000.0f);
}
} // namespace

double mapParameterValue (double x, int index)
{
    switch (index)
    {
        case ParameterIndex::lows:        return lowsHz (x);
        case ParameterIndex::highs:       return highsHz (x);
        case ParameterIndex::irLength:    return pickQuarter (x, 1024, 2048, 4096, 8192);
        case ParameterIndex::samplerate:  return pickQuarter (x, 44100, 48000, 88200, 96000);
        case ParameterIndex::outputLevel:
        case ParameterIndex::stereoIn:
        case ParameterIndex::audition:    return switchValue (x);
        case ParameterIndex::gainTarget:
        case ParameterIndex::gainSource:  return x * gainRangeDb + gainFloorDb;
        default:                          return x;
    }
}
