#include "RecordButtons.h"

void EngineFlagButtons::click (SpectrumSide side)
{
    auto& on = side == SpectrumSide::target ? targetOn : sourceOn;
    auto& other = side == SpectrumSide::target ? sourceOn : targetOn;
    on = ! on;
    other = false;

    processor.getParameterByIndex (ParameterIndex::audition).setValueNotifyingHost (0.0f);
    processor.getParameterByIndex (ParameterIndex::live).setValueNotifyingHost (0.0f);

    auto& engine = processor.spectrumMatcher;
    engine.fifoPos = 0;
    engine.recordTarget = targetOn;
    engine.recordSource = sourceOn;
}
