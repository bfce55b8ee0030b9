// Loads the installed Varnelle bundle the way a VST3 host does, prints what the
// host sees and pushes a test signal through it.
#include "FactoryInfo.h"
#include "PluginHost.h"

#include <iostream>

namespace
{
// The instance is created and prepared with these values, and the test signal uses them too: 200
// blocks of 512 samples make 102400 samples, about 2.13 s at 48 kHz.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numBlocks = 200;

void print (const juce::String& text) { std::cout << text << std::endl; }

// Reads the factory information straight from the bundle, apart from loading it. On failure it
// prints the reason and returns, and main still goes on to try loading the plug-in.
void printFactory (const juce::File& bundle)
{
    juce::String error;
    const auto info = readFactoryInfo (bundle, error);

    if (! info)
    {
        print ("Factory: " + error);
        return;
    }

    print ("Factory vendor: " + info->vendor + "  url: " + info->url + "  e-mail: \"" + info->email + "\"");

    for (const auto& c : info->classes)
        print ("  class \"" + c.name + "\"  " + c.category + "  sub-categories \"" + c.subCategories
               + "\"  version " + c.version + "  SDK " + c.sdkVersion);
}

void printBuses (juce::AudioPluginInstance& plugin)
{
    // Input buses are listed first, then output buses. An index whose bus comes back null is
    // skipped.
    for (const bool isInput : { true, false })
        for (int i = 0; i < plugin.getBusCount (isInput); ++i)
            if (auto* bus = plugin.getBus (isInput, i))
                print (juce::String (isInput ? "  input bus " : "  output bus ") + "\"" + bus->getName() + "\": "
                       + bus->getCurrentLayout().getDescription());

    struct Layout { const char* name; juce::AudioChannelSet in, out; };
    // Each candidate layout has exactly one input bus and one output bus.
    // checkBusesLayoutSupported only asks whether the plug-in would take the layout; it does not
    // apply it.
    for (const auto& layout : { Layout { "mono to mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() },
                                Layout { "mono to stereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() },
                                Layout { "stereo to stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
                                Layout { "stereo to mono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() } })
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout.in);
        buses.outputBuses.add (layout.out);
        print (juce::String ("  layout ") + layout.name + ": " + (plugin.checkBusesLayoutSupported (buses) ? "accepted" : "refused"));
    }
}

void printParameters (juce::AudioPluginInstance& plugin)
{
    print ("Parameters:");

    // Names and texts are capped at 64 characters. The padding only lines up columns, so a longer
    // text pushes the rest of its row to the right. The default column turns the parameter's
    // normalised default value into text.
    for (auto* p : plugin.getParameters())
        print ("  " + juce::String (p->getParameterIndex()).paddedLeft (' ', 2) + "  "
               + p->getName (64).paddedRight (' ', 14) + p->getCurrentValueAsText().paddedRight (' ', 12)
               + "default " + p->getText (p->getDefaultValue(), 64));
}

// A 1 kHz sine at -12 dBFS in both channels; reports the largest difference
// between what went in and what came out.
float pushSignal (juce::AudioPluginInstance& plugin)
{
    // The phase carries over from block to block, so the sine runs on without a break. The
    // increment is 2π·1000/48000 ≈ 0.1309 rad, which gives 48 samples per cycle. The amplitude
    // 0.25 is 20·log10(0.25) ≈ -12 dBFS.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    float largestDifference = 0.0f;
    double phase = 0.0;
    const double increment = juce::MathConstants<double>::twoPi * 1000.0 / sampleRate;

    for (int block = 0; block < numBlocks; ++block)
    {
        juce::AudioBuffer<float> input (2, blockSize);

        for (int i = 0; i < blockSize; ++i, phase += increment)
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, 0.25f * (float) std::sin (phase));

        // processBlock works in place, so the plug-in gets a copy and the untouched input stays
        // available for the comparison.
        buffer.makeCopyOf (input);
        plugin.processBlock (buffer, midi);

        // This is the peak absolute difference over both channels. Any gain change, filtering or
        // latency shows up as a non-zero value.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                largestDifference = std::max (largestDifference, std::abs (buffer.getSample (ch, i) - input.getSample (ch, i)));
    }

    return largestDifference;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // A first command-line argument replaces the default installed location.
    const auto bundle = argc > 1 ? juce::File (juce::String (argv[1])) : installedBundle();

    print ("Bundle: " + bundle.getFullPathName());
    printFactory (bundle);

    juce::String error;
    auto plugin = loadPlugin (bundle, sampleRate, blockSize, error);

    // A failed load ends the run with exit code 1, after the factory report has already been
    // printed.
    if (plugin == nullptr)
    {
        print ("Could not load the plug-in: " + error);
        return 1;
    }

    const auto description = plugin->getPluginDescription();
    print ("Plug-in: " + description.name + " by " + description.manufacturerName + ", version " + description.version
           + ", category " + description.category + ", " + description.pluginFormatName);
    print (juce::String ("MIDI in: ") + (plugin->acceptsMidi() ? "yes" : "no") + ", MIDI out: " + (plugin->producesMidi() ? "yes" : "no")
           + ", latency " + juce::String (plugin->getLatencySamples()) + " samples, tail " + juce::String (plugin->getTailLengthSeconds()) + " s");
    print ("Buses:");
    printBuses (*plugin);
    printParameters (*plugin);

    // This sets two inputs and two outputs before prepareToPlay, to match the two-channel buffer
    // in pushSignal.
    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto difference = pushSignal (*plugin);
    print ("Signal: " + juce::String (numBlocks * blockSize) + " samples of a 1 kHz sine at " + juce::String (sampleRate, 0)
           + " Hz, \"Audition\" off: largest difference between input and output " + juce::String (difference));

    plugin->releaseResources();
    plugin.reset();
    // Only bit-identical output exits with 0. Any difference gives 2.
    return difference == 0.0f ? 0 : 2;
}
