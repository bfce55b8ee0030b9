/*
 * Runs the matching engine. The audio thread mixes each block to mono, fills an overlapping frame
 * FIFO and hands full frames to the worker through `analysisFrame`. The worker windows and
 * transforms each frame under `mutex`, adds its magnitudes to the target or source sum and the
 * live history, and flags a rebuild. A rebuild turns the sums into a correction curve and an
 * impulse response, and installs a new convolver pair unless the response and plan are unchanged.
 * `process` convolves through the playing pair and crossfades to an incoming pair while a
 * hand-over runs.
 */
#include "engine/SpectrumMatcher.h"

#include "engine/AddWithGain.h"
#include "engine/AnalysisWindow.h"
#include "engine/CorrectionCurve.h"
#include "engine/Crossfade.h"
#include "engine/ImpulseResponseDesign.h"
#include "engine/ParameterMapping.h"
#include "engine/SpectralOps.h"
#include "engine/SpectrumMirror.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Ties the stored-value array to the parameter count, so the loop in applyAllParameters cannot
// index past it.
static_assert (std::tuple_size<decltype (SpectrumMatcher::parameterValues)>::value == numParameters,
               "one stored value per parameter");

namespace
{
// The one-sample response used when a design fails: convolving with a unit impulse passes the
// audio through unchanged.
constexpr float unitImpulse = 1.0f;

// Bitwise comparison: 0.0f and -0.0f differ, and a NaN matches the same NaN bits. Two empty
// vectors count as equal without calling memcmp.
bool sameSamples (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0);
}

// True unless the new mapped value is exactly the previous int. For example, 4096.0 against 2048
// is true and 2048.0 against 2048 is false. A NaN always counts as a change.
bool differs (double newValue, int previous)
{
    return ! (newValue == (double) previous);
}
} // namespace

// Parameters are applied before the worker exists, so its first pass already sees mapped values.
// The "Live" entry takes `mutex` and restarts the capture here. The thread starts in the body,
// after every member, including those declared after `workerThread`, is built.
SpectrumMatcher::SpectrumMatcher()
{
    applyAllParameters();
    fifoPos.store (0);
    workerThread = std::thread ([this] { workerLoop(); });
}

// The exchange lets only the first stop request join. The worker leaves after its current pause
// and pass.
SpectrumMatcher::~SpectrumMatcher()
{
    if (! stopRequested.exchange (true))
        workerThread.join();
}

//==============================================================================
void SpectrumMatcher::setParameter (int index, double value, LiveStep liveStep)
{
    // Out-of-range indices are ignored without storing anything.
    if (index < 0 || index >= numParameters)
        return;

    // The raw normalised value is kept so that applyAllParameters can replay it later.
    parameterValues[(size_t) index].store ((float) value);
    const auto m = mapParameterValue (value, index);

    switch (index)
    {
        // These four ask for a rebuild even when the value is unchanged; rebuild then keeps the
        // playing convolvers if the response comes out identical.
        case ParameterIndex::smooth:  smoothAmount.store ((float) m); rebuildNeeded.store (true); break;
        case ParameterIndex::lows:    lowsHz.store ((float) m);       rebuildNeeded.store (true); break;
        case ParameterIndex::highs:   highsHz.store ((float) m);      rebuildNeeded.store (true); break;
        case ParameterIndex::amount:  amount.store ((float) m);       rebuildNeeded.store (true); break;

        case ParameterIndex::irLength:
            // The exchange stores the truncated int and returns the old one, so a rebuild is asked
            // for only when the length actually moved.
            if (differs (m, irLength.exchange ((int) m)))
                rebuildNeeded.store (true);
            break;

        case ParameterIndex::samplerate:
            if (differs (m, irSampleRate.exchange ((int) m)))
                rebuildNeeded.store (true);
            break;

        case ParameterIndex::outputLevel:
            // The threshold is 0.5, and a rebuild follows only when the flag flips. For example,
            // 0.7 then 0.9 are both true, so there is no rebuild.
            if (normalizeOutput.exchange (m > 0.5) != (m > 0.5))
                rebuildNeeded.store (true);
            break;

        case ParameterIndex::stereoIn:
            // Read only by capture, so no rebuild is needed.
            stereoInput.store (m > 0.5);
            break;

        case ParameterIndex::gainTarget:
            // Decibels to linear gain, 10^(m/20): 0 gives 1, and -6 gives about 0.501.
            targetGain.store (powf (10.0f, (float) m * 0.05f));
            rebuildNeeded.store (true);
            break;

        case ParameterIndex::gainSource:
            sourceGain.store (powf (10.0f, (float) m * 0.05f));
            rebuildNeeded.store (true);
            break;

        case ParameterIndex::audition:
            // Read only by process, where it chooses dry or convolved output.
            auditionEnabled.store (m > 0.5);
            break;

        case ParameterIndex::live:
        {
            // Every application restarts the live view, whether or not the value changed.
            if (liveStep == LiveStep::now)
            {
                {
                    const std::lock_guard<std::mutex> lock (mutex);
                    liveHistory.clear();
                }
                changeCounter.fetch_add (1);
            }
            else
            {
                // The worker may hold the mutex through a whole rebuild: leave the
                // history to its next pass, which empties it before any analysis.
                liveResetPending.store (true);
            }

            // The next analysed frame then holds only samples captured after the switch.
            restartCapture();
            liveEnabled.store (m > 0.5);
            break;
        }

        default: break;
    }
}

void SpectrumMatcher::applyAllParameters()
{
    // Goes through setParameter with LiveStep::now, which locks `mutex` for "Live". A caller
    // already holding the non-recursive mutex would deadlock.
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

    // Input of the wrong length leaves the sum, the count and the rebuild flag untouched.
    if (values.size() != (size_t) engine::nyquistBin)
        return;

    std::copy_n (values.begin(), engine::nyquistBin, sum.begin());
    engine::mirrorLowerHalf (sum.data());

    // A saved spectrum holds bins 0 to 4095 only. Bin 4096 takes its neighbour's
    // value: left as it was, it would be 0 in a fresh instance, and with both
    // sides loaded the curve's 0 / 0 there would spread through the smoothing.
    sum[(size_t) engine::nyquistBin] = values[(size_t) engine::nyquistBin - 1];

    // A count of 1 marks the loaded values as one complete block; later recording adds frames to
    // this sum and raises the count.
    blockCount = 1;
    rebuildNeeded.store (true);
}

void SpectrumMatcher::swapSpectra()
{
    const std::lock_guard<std::mutex> lock (mutex);
    // Sums and counts move together, so each sum keeps the count it was built with.
    std::swap (targetSum, sourceSum);
    std::swap (targetBlockCount, sourceBlockCount);
    // Only the curve is refreshed here, still under the lock. The convolvers change only if
    // retryFailedDesign requests a rebuild.
    computeCorrectionCurve();
    retryFailedDesign();
    changeCounter.fetch_add (1);
}

void SpectrumMatcher::retryFailedDesign()
{
    if (failedDesignWaits)
        rebuildNeeded.store (true);
}

void SpectrumMatcher::getLiveAverage (float* out)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Starts from zeros; each history entry adds its value at every bin.
    Spectrum average {};

    for (const auto& entry : liveHistory)
        for (size_t k = 0; k < average.size(); ++k)
            average[k] += entry[k];

    // An empty history divides by zero on purpose: the plot shows nothing then.
    const auto count = (float) liveHistory.size();

    for (auto& bin : average)
        bin = bin / count;

    // Smoothed with the current "Smooth" amount, the same smoothing the curve uses.
    smoothSpectrum (smoothAmount.load(), average.data(), out);
}

//==============================================================================
void SpectrumMatcher::computeCorrectionCurve()
{
    // Copies each atomic once, so the curve is built from a single reading of every setting. The
    // leading `::` below calls the free function, not this member of the same name.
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

    // Runs on `irFft`, which only the holder of `mutex` may use; rebuild holds it here.
    auto design = designImpulseResponse (correctionCurve.data(), settings, irFft);

    if (design.samples.empty())
    {
        // A curve that is not finite (typically: no target recorded yet) is
        // turned away before any transform: trying it again next pass costs
        // little. A finite curve whose transforms failed would fail the same way
        // on every pass, each time at the cost of a whole design: it waits for a
        // change to what the design reads, and every such change asks for a rebuild.
        failedDesignWaits = isDesignableCurve (correctionCurve.data());

        // A non-finite curve is retried on the very next pass.
        if (! failedDesignWaits)
            rebuildNeeded.store (true);

        return {};
    }

    // Success clears the wait, so a later failure is judged afresh.
    failedDesignWaits = false;
    irPeak.store (design.peak);
    return std::move (design.samples);
}

// Forwards to the free function; the `::` keeps the call from resolving to this member.
void SpectrumMatcher::smoothSpectrum (float amountToSmooth, const float* in, float* out)
{
    ::smoothSpectrum (amountToSmooth, in, out);
}

//==============================================================================
void SpectrumMatcher::process (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    // Empty or channelless blocks are left untouched, and the host block size is not observed for
    // them.
    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    // New convolvers, planned for the blocks the host now sends.
    if (hostBlockSizes.observe (numSamples))
        rebuildNeeded.store (true);

    // While either side records, the output stays dry and the convolvers only skip ahead.
    const bool recording = recordTarget.load() || recordSource.load();

    if (recording || liveEnabled.load())
    {
        // A restart asked for while the previous block captured counts from here.
        auto position = captureRestartRequested.exchange (false) ? 0 : fifoPos.load();

        // Chunks match the scratch arrays' size. With a scratch size of 512, a 1000-sample block
        // is captured as 512 then 488.
        for (int start = 0; start < numSamples; start += engine::scratchSize)
            position = capture (buffer, start, std::min (engine::scratchSize, numSamples - start), position);

        // This store would overwrite a restart made during the block; that is why the restart also
        // sets `captureRestartRequested` for the next block.
        fifoPos.store (position);
    }

    // Recording or audition off: the block is left dry and the convolvers move to the newest pair
    // without processing anything.
    if (recording || ! auditionEnabled.load())
    {
        convolvers.skipToNewest();
        return;
    }

    for (int start = 0; start < numSamples; start += engine::scratchSize)
        convolve (buffer, start, std::min (engine::scratchSize, numSamples - start));
}

int SpectrumMatcher::capture (const juce::AudioBuffer<float>& buffer, int start, int length, int position)
{
    auto* mono = monoScratch.data();
    const auto numChannels = buffer.getNumChannels();

    // Channels are summed with gain 1, not averaged, so the same signal on two channels is
    // captured at twice its level.
    if (stereoInput.load() && numChannels > 1)
    {
        std::fill (mono, mono + length, 0.0f);

        for (int channel = 0; channel < numChannels; ++channel)
            addWithGain (mono, buffer.getReadPointer (channel, start), 1.0f, length);
    }
    else
    {
        // Mono mode, or a mono buffer, uses channel 0 alone.
        std::copy_n (buffer.getReadPointer (0, start), length, mono);
    }

    for (int i = 0; i < length; ++i)
    {
        inputFifo[(size_t) position++] = mono[i];

        // When the FIFO is full, the whole frame is published, then the newest frameSize - hopSize
        // samples are shifted to the front. The next frame follows after hopSize new samples and
        // overlaps this one by the rest.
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

    return position;
}

void SpectrumMatcher::convolve (juce::AudioBuffer<float>& buffer, int start, int length)
{
    // Picks up a newly installed pair. Before the first install there is none, and the block stays
    // dry.
    convolvers.takeNewest();
    auto* playing = convolvers.playing();

    if (playing == nullptr)
        return;

    // A hand-over is in progress: both pairs must run on this chunk.
    if (auto* incoming = convolvers.incoming())
    {
        handOver (*playing, *incoming, buffer, start, length);
        return;
    }

    // Steady state: each channel through the playing pair alone.
    const auto numChannels = std::min (2, buffer.getNumChannels());

    // Only the first two channels are convolved; any further channels keep their input.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& convolver = channel == 0 ? playing->left : playing->right;
        // Output goes to scratch first because process reads the input while it writes.
        convolver.process (buffer.getReadPointer (channel, start), convolvedScratch.data(), (size_t) length);
        std::copy_n (convolvedScratch.data(), length, buffer.getWritePointer (channel, start));
    }
}

void SpectrumMatcher::handOver (ConvolverPair& playing, ConvolverPair& incoming,
                                juce::AudioBuffer<float>& buffer, int start, int length)
{
    // Both pairs hear the input; the output moves from one to the other once
    // the incoming pair has heard enough of it.
    const auto stretch = convolvers.planStretch (length);
    const auto numChannels = std::min (2, buffer.getNumChannels());

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* in = buffer.getReadPointer (channel, start);
        auto& from = channel == 0 ? playing.left : playing.right;
        auto& to = channel == 0 ? incoming.left : incoming.right;
        from.process (in, convolvedScratch.data(), (size_t) length);
        to.process (in, incomingScratch.data(), (size_t) length);

        auto* out = buffer.getWritePointer (channel, start);
        // The playing pair's output fills the chunk up to fadeStart, the crossfade fills fadeStart
        // to fadeEnd, and the incoming pair's output fills the rest. For example, fadeStart 100
        // and fadeEnd 300 in a 512-sample chunk leave 212 incoming samples.
        std::copy_n (convolvedScratch.data(), stretch.fadeStart, out);
        crossfade (out + stretch.fadeStart, convolvedScratch.data() + stretch.fadeStart,
                   incomingScratch.data() + stretch.fadeStart, stretch.fadeEnd - stretch.fadeStart,
                   stretch.fadePosition, stretch.fadeLength);
        std::copy (incomingScratch.data() + stretch.fadeEnd, incomingScratch.data() + length, out + stretch.fadeEnd);
    }

    // Advanced once, after both channels, so left and right follow the same stretch.
    convolvers.advance (stretch, length);
}

//==============================================================================
void SpectrumMatcher::workerLoop()
{
    // The stop flag is checked before each pause, so a stop takes effect after at most one pause
    // and one pass.
    while (! stopRequested.load())
    {
        juce::Thread::sleep (engine::workerPauseMs);
        runWorkerPass();
    }
}

void SpectrumMatcher::runWorkerPass()
{
    // Reset first, so a frame analysed in this pass lands in the emptied history.
    if (liveResetPending.exchange (false))
        finishLiveReset();

    if (auto* frame = analysisFrame.takeNewest())
        analyseFrame (*frame);

    // Rebuilt after analysis, so sums changed in this same pass reach the design.
    if (rebuildNeeded.load())
        rebuild();

    // Unused pairs are released here, away from the audio thread.
    convolvers.releaseUnused();
}

void SpectrumMatcher::finishLiveReset()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        liveHistory.clear();
    }

    changeCounter.fetch_add (1);
}

void SpectrumMatcher::analyseFrame (FrameHandOver::Frame& frame)
{
    const std::lock_guard<std::mutex> lock (mutex);

    const auto& window = analysisWindow();

    // Windowed in place; the frame is not used after this pass.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = window[i] * frame[i];

    // Shares `irFft` with the design; the lock held here serialises them.
    auto spectrum = magnitudes (forwardFft (toComplexVector (frame.data(), engine::frameSize), &irFft));

    for (auto& bin : spectrum)
        bin = bin * engine::magnitudeScale;

    // The switches count when the frame is analysed, not when it was captured.
    // A frame with a bin that is not finite (a NaN, infinite or overflowing
    // sample in it) is left out, so that it cannot poison a whole recording.
    const bool usable = std::all_of (spectrum.begin(), spectrum.end(), [] (float bin) { return std::isfinite (bin); });
    // The record switches are read at analysis time, so a frame captured just before switching
    // still counts.
    const bool toTarget = usable && recordTarget.load();
    const bool toSource = usable && recordSource.load();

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

    if (usable && liveEnabled.load())
    {
        // Newest last; past the limit the oldest entry is dropped, so the history never exceeds
        // `liveHistoryLength`.
        liveHistory.push_back (std::move (spectrum));

        if (liveHistory.size() > (size_t) engine::liveHistoryLength)
            liveHistory.erase (liveHistory.begin());
    }

    // Raised for every analysed frame, recorded or not, so the plot refreshes.
    changeCounter.fetch_add (1);

    // Only recording changes the sums; live-only analysis asks for no rebuild.
    if (toTarget || toSource)
        rebuildNeeded.store (true);
}

void SpectrumMatcher::rebuild()
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Cleared before designing, so a request set by another thread during this rebuild survives to
    // the next pass.
    rebuildNeeded.store (false);
    computeCorrectionCurve();
    auto designed = buildImpulseResponse();

    // The same response again, planned for the same host blocks (nothing recorded
    // yet, or a change that did not reach the design), keeps the playing
    // convolvers: a hand-over would change nothing.
    const auto callSizeHint = hostBlockSizes.callSizeHint();
    const auto* newest = convolvers.newest();
    const bool unchanged = newest != nullptr && newest->callSizeHint == callSizeHint
                        && sameSamples (designed, impulseResponse);
    impulseResponse = std::move (designed);

    if (! unchanged)
    {
        auto pair = std::make_unique<ConvolverPair>();
        // A failed design installs the unit impulse, length 1, so the audition passes audio
        // through dry.
        const auto* response = impulseResponse.empty() ? &unitImpulse : impulseResponse.data();
        const auto responseLength = impulseResponse.empty() ? (size_t) 1 : impulseResponse.size();

        for (auto* convolver : { &pair->left, &pair->right })
        {
            convolver->setCallSizeHint (callSizeHint);
            convolver->init ((size_t) engine::convolverBlockSize, response, responseLength);
        }

        pair->callSizeHint = callSizeHint;

        // The incoming pair hears as many samples as its response is long before taking over. The
        // fade is sampleRate × handOverFadeMs / 1000, at least 1; for example, 48000 Hz and 20 ms
        // give 960.
        pair->warmUpSamples = (int) responseLength;
        pair->fadeSamples = std::max (1, sampleRate.load() * engine::handOverFadeMs / 1000);
        convolvers.install (std::move (pair));
    }

    changeCounter.fetch_add (1);
    // Runs with `mutex` still held, after every rebuild, whether or not new convolvers were
    // installed.
    onIrChanged();
}
