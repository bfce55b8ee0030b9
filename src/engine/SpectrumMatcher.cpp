#include "engine/SpectrumMatcher.h"

#include "engine/AddWithGain.h"
#include "engine/CorrectionCurve.h"
#include "engine/ImpulseResponseDesign.h"
#include "engine/SpectralOps.h"
#include "processor/ParameterMapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert (std::tuple_size<decltype (SpectrumMatcher::parameterValues)>::value == numParameters,
               "one stored value per parameter");

namespace
{
// The analysis window: 0.54 - 0.46 cos + 0.08 cos (not Blackman's 0.42 and 0.5).
// The arguments are formed in double, the cosines taken in float and the sum in
// double; keep it that way, the spectra are compared bit for bit.
const std::array<float, engine::frameSize>& analysisWindow()
{
    static const auto window = []
    {
        std::array<float, engine::frameSize> w {};

        for (int i = 0; i < engine::frameSize; ++i)
        {
            const auto a1 = (float) ((double) i * 6.283185307179586 / 8191.0);
            const auto a2 = (float) ((double) i * 12.566370614359172 / 8191.0);
            w[(size_t) i] = (float) (0.54 - 0.46 * (double) cosf (a1) + 0.08 * (double) cosf (a2));
        }

        return w;
    }();

    return window;
}

constexpr float unitImpulse = 1.0f;

bool differs (double newValue, int previous)
{
    return ! (newValue == (double) previous);
}
} // namespace

SpectrumMatcher::SpectrumMatcher()
{
    applyAllParameters();
    fifoPos.store (0);
    workerThread = std::thread ([this] { workerLoop(); });
}

SpectrumMatcher::~SpectrumMatcher()
{
    if (! stopRequested.exchange (true))
        workerThread.join();
}

//==============================================================================
void SpectrumMatcher::setParameter (int index, double value)
{
    if (index < 0 || index >= numParameters)
        return;

    parameterValues[(size_t) index].store ((float) value);
    const auto m = mapParameterValue (value, index);

    switch (index)
    {
        case ParameterIndex::smooth:  smoothAmount.store ((float) m); rebuildNeeded.store (true); break;
        case ParameterIndex::lows:    lowsHz.store ((float) m);       rebuildNeeded.store (true); break;
        case ParameterIndex::highs:   highsHz.store ((float) m);      rebuildNeeded.store (true); break;
        case ParameterIndex::amount:  amount.store ((float) m);       rebuildNeeded.store (true); break;

        case ParameterIndex::irLength:
            if (differs (m, irLength.exchange ((int) m)))
                rebuildNeeded.store (true);
            break;

        case ParameterIndex::samplerate:
            if (differs (m, irSampleRate.exchange ((int) m)))
                rebuildNeeded.store (true);
            break;

        case ParameterIndex::outputLevel:
            if (normalizeOutput.exchange (m > 0.5) != (m > 0.5))
                rebuildNeeded.store (true);
            break;

        case ParameterIndex::stereoIn:
            stereoInput.store (m > 0.5);
            break;

        case ParameterIndex::gainTarget:
            targetGain.store (powf (10.0f, (float) m * 0.05f));
            rebuildNeeded.store (true);
            break;

        case ParameterIndex::gainSource:
            sourceGain.store (powf (10.0f, (float) m * 0.05f));
            rebuildNeeded.store (true);
            break;

        case ParameterIndex::audition:
            auditionEnabled.store (m > 0.5);
            break;

        case ParameterIndex::live:
        {
            // Every application restarts the live view, whether or not the value changed.
            {
                const std::lock_guard<std::mutex> lock (mutex);
                liveHistory.clear();
            }
            changeCounter.fetch_add (1);
            restartCapture();
            liveEnabled.store (m > 0.5);
            break;
        }

        default: break;
    }
}

void SpectrumMatcher::applyAllParameters()
{
    for (int i = 0; i < numParameters; ++i)
        setParameter (i, (double) parameterValues[(size_t) i].load());
}

//==============================================================================
void SpectrumMatcher::setTargetSpectrum (std::vector<float> values)
{
    setSpectrum (std::move (values), targetSum, targetBlockCount);
}

void SpectrumMatcher::setSourceSpectrum (std::vector<float> values)
{
    setSpectrum (std::move (values), sourceSum, sourceBlockCount);
}

void SpectrumMatcher::setSpectrum (std::vector<float> values, Spectrum& sum, int& blockCount)
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (values.size() != (size_t) engine::nyquistBin)
        return;

    // Bin 4096 keeps its value: a saved spectrum holds bins 0 to 4095 only.
    sum[0] = values[0];

    for (int i = 1; i < engine::nyquistBin; ++i)
        sum[(size_t) i] = sum[(size_t) (engine::frameSize - i)] = values[(size_t) i];

    blockCount = 1;
    rebuildNeeded.store (true);
}

void SpectrumMatcher::swapSpectra()
{
    const std::lock_guard<std::mutex> lock (mutex);
    std::swap (targetSum, sourceSum);
    std::swap (targetBlockCount, sourceBlockCount);
    computeCorrectionCurve();
    changeCounter.fetch_add (1);
}

void SpectrumMatcher::getLiveAverage (float* out)
{
    const std::lock_guard<std::mutex> lock (mutex);

    Spectrum average {};

    for (const auto& entry : liveHistory)
        for (size_t k = 0; k < average.size(); ++k)
            average[k] += entry[k];

    // An empty history divides by zero on purpose: the plot shows nothing then.
    const auto count = (float) liveHistory.size();

    for (auto& bin : average)
        bin = bin / count;

    smoothSpectrum (smoothAmount.load(), average.data(), out);
}

//==============================================================================
void SpectrumMatcher::computeCorrectionCurve()
{
    CorrectionCurveInputs inputs;
    inputs.targetSum = targetSum.data();
    inputs.targetBlockCount = targetBlockCount;
    inputs.sourceSum = sourceSum.data();
    inputs.sourceBlockCount = sourceBlockCount;
    inputs.targetGain = targetGain.load();
    inputs.sourceGain = sourceGain.load();
    inputs.smoothAmount = smoothAmount.load();
    inputs.lowsHz = lowsHz.load();
    inputs.highsHz = highsHz.load();
    inputs.amount = amount.load();
    inputs.sampleRate = sampleRate.load();

    ::computeCorrectionCurve (inputs, correctionCurve.data());
}

std::vector<float> SpectrumMatcher::buildImpulseResponse()
{
    ImpulseResponseSettings settings;
    settings.sampleRate = sampleRate.load();
    settings.irSampleRate = irSampleRate.load();
    settings.irLength = irLength.load();
    settings.normalizeOutput = normalizeOutput.load();

    auto design = designImpulseResponse (correctionCurve.data(), settings, irFft);

    if (design.samples.empty())
    {
        // Nothing usable yet (typically: no target recorded). Try again next pass.
        rebuildNeeded.store (true);
        return {};
    }

    irPeak.store (design.peak);
    return std::move (design.samples);
}

void SpectrumMatcher::smoothSpectrum (float amountToSmooth, const float* in, float* out)
{
    ::smoothSpectrum (amountToSmooth, in, out);
}

//==============================================================================
void SpectrumMatcher::process (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    // New convolvers, planned for the blocks the host now sends.
    if (hostBlockSizes.observe (numSamples))
        rebuildNeeded.store (true);

    const bool recording = recordTarget.load() || recordSource.load();

    if (recording || liveEnabled.load())
        for (int start = 0; start < numSamples; start += engine::scratchSize)
            capture (buffer, start, std::min (engine::scratchSize, numSamples - start));

    if (recording)
        return;

    const auto convolverRefs = convolvers.takeForBlock();

    if (! auditionEnabled.load())
        return;

    for (int start = 0; start < numSamples; start += engine::scratchSize)
    {
        const auto length = std::min (engine::scratchSize, numSamples - start);
        convolve (convolverRefs.left, buffer, 0, start, length);

        if (buffer.getNumChannels() >= 2)
            convolve (convolverRefs.right, buffer, 1, start, length);
    }
}

void SpectrumMatcher::capture (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    auto* mono = monoScratch.data();
    const auto numChannels = buffer.getNumChannels();

    if (stereoInput.load() && numChannels > 1)
    {
        std::fill (mono, mono + length, 0.0f);

        for (int channel = 0; channel < numChannels; ++channel)
            addWithGain (mono, buffer.getReadPointer (channel, start), 1.0f, length);
    }
    else
    {
        std::copy_n (buffer.getReadPointer (0, start), length, mono);
    }

    const auto positionAtStart = fifoPos.load();
    auto position = positionAtStart;

    for (int i = 0; i < length; ++i)
    {
        inputFifo[(size_t) position++] = mono[i];

        if (position >= engine::frameSize)
        {
            auto& frame = analysisFrame.frameToFill();
            std::copy (inputFifo.begin(), inputFifo.end(), frame.begin());
            analysisFrame.publish();

            std::memmove (inputFifo.data(), inputFifo.data() + engine::hopSize,
                          sizeof (float) * (size_t) (engine::frameSize - engine::hopSize));
            position -= engine::hopSize;
        }
    }

    // Another thread may have restarted the capture meanwhile: its reset wins and
    // takes effect from the next block on.
    auto expected = positionAtStart;
    fifoPos.compare_exchange_strong (expected, position);
}

void SpectrumMatcher::convolve (fftconvolver::FFTConvolver* convolver, juce::AudioBuffer<float>& buffer,
                                int channel, int start, int length)
{
    if (convolver == nullptr)
        return;

    convolver->process (buffer.getReadPointer (channel, start), convolvedScratch.data(), (size_t) length);
    std::copy_n (convolvedScratch.data(), length, buffer.getWritePointer (channel, start));
}

//==============================================================================
void SpectrumMatcher::workerLoop()
{
    while (! stopRequested.load())
    {
        juce::Thread::sleep (engine::workerPauseMs);
        runWorkerPass();
    }
}

void SpectrumMatcher::runWorkerPass()
{
    if (auto* frame = analysisFrame.takeNewest())
        analyseFrame (*frame);

    if (rebuildNeeded.load())
        rebuild();

    convolvers.releaseRetired();
}

void SpectrumMatcher::analyseFrame (FrameHandOver::Frame& frame)
{
    const std::lock_guard<std::mutex> lock (mutex);

    const auto& window = analysisWindow();

    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = window[i] * frame[i];

    auto spectrum = magnitudes (forwardFft (toComplexVector (frame.data(), engine::frameSize), &irFft));

    for (auto& bin : spectrum)
        bin = bin * engine::magnitudeScale;

    // The switches count when the frame is analysed, not when it was captured.
    const bool toTarget = recordTarget.load();
    const bool toSource = recordSource.load();

    if (toTarget)
    {
        addWithGain (targetSum.data(), spectrum.data(), 1.0f, engine::frameSize);
        ++targetBlockCount;
    }

    if (toSource)
    {
        addWithGain (sourceSum.data(), spectrum.data(), 1.0f, engine::frameSize);
        ++sourceBlockCount;
    }

    if (liveEnabled.load())
    {
        liveHistory.push_back (std::move (spectrum));

        if (liveHistory.size() > (size_t) engine::liveHistoryLength)
            liveHistory.erase (liveHistory.begin());
    }

    changeCounter.fetch_add (1);

    if (toTarget || toSource)
        rebuildNeeded.store (true);
}

void SpectrumMatcher::rebuild()
{
    const std::lock_guard<std::mutex> lock (mutex);

    rebuildNeeded.store (false);
    computeCorrectionCurve();
    impulseResponse = buildImpulseResponse();

    auto left = std::make_shared<fftconvolver::FFTConvolver>();
    auto right = std::make_shared<fftconvolver::FFTConvolver>();

    const auto callSizeHint = hostBlockSizes.callSizeHint();

    for (auto* convolver : { left.get(), right.get() })
    {
        convolver->setCallSizeHint (callSizeHint);

        if (impulseResponse.empty())
            convolver->init ((size_t) engine::convolverBlockSize, &unitImpulse, 1);
        else
            convolver->init ((size_t) engine::convolverBlockSize, impulseResponse.data(), impulseResponse.size());
    }

    convolvers.install (std::move (left), std::move (right));
    changeCounter.fetch_add (1);
    onIrChanged();
}
