#include "HostFixture.h"
#include "HostWindow.h"

#include "support/MessagePump.h"
#include "support/ScopedHome.h"

#include <atomic>
#include <thread>

// The editor as a host opens it: through JUCE's VST3 hosting, in a real window
// on an X display. scripts/test.sh runs these under Xvfb with a window manager.
namespace
{
// The host during playback: each block first applies its automation of every
// parameter, then processes noise.
class PlayingHost
{
public:
    explicit PlayingHost (juce::AudioPluginInstance& plugin)
        : thread ([this, &plugin]
          {
              juce::AudioBuffer<float> buffer (2, hostBlockSize);
              juce::MidiBuffer midi;
              juce::Random random (5);
              const auto& parameters = plugin.getParameters();

              while (running)
              {
                  parameters[random.nextInt (12)]->setValue (random.nextFloat());

                  for (int ch = 0; ch < 2; ++ch)
                      for (int i = 0; i < hostBlockSize; ++i)
                          buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                  plugin.processBlock (buffer, midi);
                  ++blocks;
                  std::this_thread::sleep_for (std::chrono::milliseconds (2));
              }
          })
    {
    }

    ~PlayingHost()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    std::atomic<bool> running { true };
    std::thread thread;
};

long residentMegabytes()
{
    return (long) (juce::File ("/proc/self/statm").loadFileAsString().fromFirstOccurrenceOf (" ", false, false).getLargeIntValue()
                   * 4096 / (1024 * 1024));
}

// The mean difference of the three channels over a rectangle of two pictures.
double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                 + std::abs (p.getBlue() - q.getBlue());
        }

    return sum / (3.0 * area.getWidth() * area.getHeight());
}
} // namespace

TEST_F (HostedPlugin, EditorOpensAndClosesFiftyTimesWhileTheHostPlays)
{
    ASSERT_TRUE (haveDisplay()) << "needs an X display: run under xvfb-run, as scripts/test.sh does";

    plugin->prepareToPlay (hostRate, hostBlockSize);
    PlayingHost host (*plugin);
    long megabytesAfterWarmUp = 0;

    for (int round = 0; round < 50; ++round)
    {
        {
            HostWindow window (*plugin);
            ASSERT_NE (window.view, nullptr);
            EXPECT_GE (window.getWidth(), 900);
            pumpMessages (40);
        }
        pumpMessages (5);

        if (round == 9)
            megabytesAfterWarmUp = residentMegabytes();
    }

    // Each editor holds its 4 MB picture: forty lost editors would show here.
    EXPECT_LT (residentMegabytes() - megabytesAfterWarmUp, 40);
    EXPECT_GT (host.blocks.load(), 100) << "the audio thread kept running";
}

TEST (HostedEditor, TheWindowShowsTheBackgroundPictureAtTheRememberedWidth)
{
    ASSERT_TRUE (haveDisplay()) << "needs an X display: run under xvfb-run, as scripts/test.sh does";

    ScopedHome home;
    const auto settings = home.path().getChildFile (".config/Tarnwick/Varnelle/Settings.json");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("{\"PluginWidth\": 1200}"));

    auto plugin = HostedPlugin::load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (hostRate, hostBlockSize);
    // On top: the tests run in parallel on one display, and a snapshot of a
    // window shows whatever covers it.
    HostWindow window (*plugin, true);
    ASSERT_NE (window.view, nullptr);
    pumpMessages (500);

    const auto snapshotFile = home.path().getChildFile ("snapshot.png");
    juce::ChildProcess import;
    ASSERT_TRUE (import.start (juce::StringArray { "import", "-window", window.xWindowId(), snapshotFile.getFullPathName() }));
    ASSERT_TRUE (import.waitForProcessToFinish (20000));
    const auto snapshot = juce::ImageFileFormat::loadFrom (snapshotFile);
    ASSERT_TRUE (snapshot.isValid()) << import.readAllProcessOutput();

    EXPECT_EQ (snapshot.getWidth(), 1200);
    EXPECT_EQ (snapshot.getHeight(), 651);

    // Where no control lies over it, the window is the picture, stretched.
    const auto picture = juce::ImageFileFormat::loadFrom (juce::File (VARNELLE_BACKGROUND_PICTURE))
                             .rescaled (1200, 651, juce::Graphics::highResamplingQuality);
    const juce::Rectangle<int> plainAreas[] = {
        { 260, 4, 420, 26 },   // the product name in the title strip
        { 860, 540, 320, 80 }, // the maker's mark, above the corner handle
        { 30, 630, 800, 4 },   // the bottom of the plot's well and its frame
    };

    for (const auto& area : plainAreas)
        EXPECT_LT (meanDifference (snapshot, picture, area), 6.0) << area.toString();
}
