#include "HostFixture.h"
#include "HostWindow.h"

#include "support/ScopedHome.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

// A user at the editor in a host's window: real mouse events, sent to the X
// server with xdotool, record a target and a source, switch "AUDITION IR" on
// and drag the corner. The plug-in is the built bundle, loaded as a host loads it.
namespace
{
constexpr int openingWidth = 1000;

// A +8 dB peak at 2 kHz, an octave wide: the target's colour (RBJ's peaking biquad).
class PeakAt2k
{
public:
    PeakAt2k()
    {
        const auto a = std::pow (10.0, 8.0 / 40.0), w0 = juce::MathConstants<double>::twoPi * 2000.0 / hostRate;
        const auto alpha = std::sin (w0) / (2.0 * 1.41), cosine = std::cos (w0), a0 = 1.0 + alpha / a;
        b0 = (1.0 + alpha * a) / a0, b1 = -2.0 * cosine / a0, b2 = (1.0 - alpha * a) / a0;
        a1 = -2.0 * cosine / a0, a2 = (1.0 - alpha / a) / a0;
    }

    float process (float x)
    {
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return (float) y;
    }

private:
    double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
};

// Average power per band from 8192-point Hann-windowed spectra.
class BandPower
{
public:
    void add (const float* samples, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            frame[(size_t) fill++] = samples[i];

            if (fill == size)
            {
                std::vector<float> data ((size_t) size * 2, 0.0f);
                for (int k = 0; k < size; ++k)
                    data[(size_t) k] = frame[(size_t) k] * (0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) k / size));
                fft.performFrequencyOnlyForwardTransform (data.data());
                for (int k = 0; k <= size / 2; ++k)
                    power[(size_t) k] += (double) data[(size_t) k] * data[(size_t) k];
                fill = 0;
            }
        }
    }

    // The level of the 1.6-2.5 kHz band over that of 200-400 Hz, in dB.
    double peakOverLows() const { return 10.0 * std::log10 (band (1600.0, 2500.0) / band (200.0, 400.0)); }

private:
    double band (double low, double high) const
    {
        double sum = 0.0;
        const auto binHz = hostRate / size;
        for (int k = (int) std::ceil (low / binHz); k <= (int) (high / binHz); ++k)
            sum += power[(size_t) k];
        return sum / (high - low);
    }

    static constexpr int size = 8192;
    juce::dsp::FFT fft { 13 };
    std::vector<float> frame = std::vector<float> (size);
    std::vector<double> power = std::vector<double> (size / 2 + 1);
    int fill = 0;
};

struct HostedEditorClicks : HostedPlugin
{
    void SetUp() override
    {
        const auto settings = settingsFile();
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText ("{\"PluginWidth\": " + juce::String (openingWidth) + "}"));
        HostedPlugin::SetUp();
    }

    juce::File settingsFile() const { return home.path().getChildFile (".config/Tarnwick/Varnelle/Settings.json"); }

    // A point of the design canvas in the window's pixels at its width now.
    juce::Point<int> onCanvas (int x, int y) const
    {
        const auto s = (float) window->getWidth() / 1400.0f;
        return { (int) ((float) x * s), (int) ((float) y * s) };
    }

    bool xdotool (juce::StringArray arguments)
    {
        arguments.insert (0, "xdotool");
        const auto done = runWhilePumping (arguments);
        pumpMessages (150); // lets the plug-in's side of the message loop catch up
        return done;
    }

    bool moveTo (juce::Point<int> p)
    {
        return xdotool ({ "mousemove", "--window", window->xWindowId(), juce::String (p.x), juce::String (p.y) });
    }

    bool leftClickAt (juce::Point<int> p) { return moveTo (p) && xdotool ({ "click", "1" }); }

    // Plays the audio through the plug-in in host-sized blocks, giving the worker
    // time to take each frame, and returns what came out.
    std::vector<float> play (const std::vector<float>& audio)
    {
        std::vector<float> out (audio.size());
        juce::AudioBuffer<float> buffer (2, hostBlockSize);
        juce::MidiBuffer midi;

        for (size_t start = 0; start + (size_t) hostBlockSize <= audio.size(); start += (size_t) hostBlockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, audio.data() + start, hostBlockSize);
            plugin->processBlock (buffer, midi);
            std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlockSize, out.begin() + (long) start);
            pumpMessages (1);
        }

        return out;
    }

    int recordedFrames (const char* side)
    {
        const auto state = pluginStateXml();
        const auto* element = state != nullptr ? state->getChildByName (side) : nullptr;
        return element != nullptr ? element->getIntAttribute ("blocksProcessed") : -1;
    }

    ScopedHome home;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST_F (HostedEditorClicks, RecordAuditionAndResizeWithTheMouse)
{
    ASSERT_TRUE (haveDisplay()) << "needs an X display: run under xvfb-run, as scripts/test.sh does";

    plugin->prepareToPlay (hostRate, hostBlockSize);
    window = std::make_unique<HostWindow> (*plugin, true); // on top: the pointer must reach it
    ASSERT_NE (window->view, nullptr);
    pumpMessages (500);
    ASSERT_EQ (window->getWidth(), openingWidth);

    // Four seconds of each: white noise through the peak for the target, plain for the source.
    juce::Random random (17);
    PeakAt2k peak;
    std::vector<float> targetAudio ((size_t) hostRate * 4), sourceAudio (targetAudio.size());
    for (size_t i = 0; i < targetAudio.size(); ++i)
    {
        targetAudio[i] = peak.process (0.25f * (random.nextFloat() - 0.5f));
        sourceAudio[i] = 0.25f * (random.nextFloat() - 0.5f);
    }

    const auto target = onCanvas (102, 93), source = onCanvas (916, 93), audition = onCanvas (1185, 577);

    ASSERT_TRUE (leftClickAt (target)) << "xdotool could not click";
    play (targetAudio);
    ASSERT_TRUE (leftClickAt (target));
    ASSERT_TRUE (leftClickAt (source));
    play (sourceAudio);
    ASSERT_TRUE (leftClickAt (source));

    EXPECT_GT (recordedFrames ("TargetFrequencyResponse"), 20);
    EXPECT_GT (recordedFrames ("SourceFrequencyResponse"), 20);

    ASSERT_TRUE (leftClickAt (audition));
    EXPECT_EQ (parameter ("Audition").getValue(), 1.0f) << "the click reached the parameter";
    pumpMessages (300); // the last rebuild
    auto matched = play (sourceAudio);

    // Past the filter's hand-over, the source sounds like the target.
    BandPower targetPower, sourcePower, matchedPower;
    targetPower.add (targetAudio.data(), (int) targetAudio.size());
    sourcePower.add (sourceAudio.data(), (int) sourceAudio.size());
    const auto settled = (size_t) hostRate;
    matchedPower.add (matched.data() + settled, (int) (matched.size() - settled));
    const auto wanted = targetPower.peakOverLows();
    std::cout << "peak band over lows: target " << wanted << " dB, source " << sourcePower.peakOverLows()
              << " dB, matched " << matchedPower.peakOverLows() << " dB" << std::endl;
    EXPECT_GT (std::abs (sourcePower.peakOverLows() - wanted), 5.0);
    EXPECT_LT (std::abs (matchedPower.peakOverLows() - wanted), 1.5);

    // The corner, dragged 200 pixels right and 50 up.
    const auto corner = juce::Point<int> (window->getWidth() - 6, window->getHeight() - 6);
    ASSERT_TRUE (moveTo (corner));
    ASSERT_TRUE (xdotool ({ "mousedown", "1" }));
    for (int step = 0; step < 4; ++step)
        ASSERT_TRUE (xdotool ({ "mousemove_relative", "--", "50", "-12" }));
    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));

    EXPECT_EQ (window->view->getWidth(), 1200);
    EXPECT_EQ (window->view->getHeight(), 651);
    EXPECT_EQ ((int) juce::JSON::parse (settingsFile())["PluginWidth"], 1200);
}
