// Runs one match end to end in this process: records a target and a source,
// starting and stopping each recording by clicking the record buttons of the
// plug-in's own editor (open offscreen), auditions the designed filter on the
// source, writes the matched audio and a picture of the editor, and prints, per
// third-octave band, how far the source was from the target and how far the
// matched audio is.
//
//   varnelle-match [--target target.wav --source source.wav] [--out matched.wav] [--picture editor.png]
//
// The picture goes beside the matched audio unless named: matched-editor.png.
//
// Without the two files it uses the default pair: pink noise through a peak and
// a shelf as the target, the same noise plain as the source. Exits with 0 when
// the matched audio came closer to the target than the source was, 3 when not,
// and 1 or 2 when the match could not be run.
#include "BandLevels.h"
#include "DemoSignals.h"
#include "MatchSession.h"

#include "editor/ImpulseResponseExport.h"
#include "processor/FileReplacement.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
constexpr double defaultRate = 48000.0;
constexpr double defaultSeconds = 10.0;
constexpr unsigned defaultSeed = 1;
constexpr int matchedBits = 32; // floating point: a boosted band may go past full scale

void print (const juce::String& text) { std::cout << text << std::endl; }

struct Sound
{
    juce::String name;
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

std::optional<Sound> readWav (const juce::File& file, juce::String& error)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        error = "\"" + file.getFullPathName() + "\" is not a WAV file that can be read";
        return std::nullopt;
    }

    const auto length = reader->lengthInSamples;

    if (length < engine::frameSize || length > std::numeric_limits<int>::max())
    {
        error = "\"" + file.getFullPathName() + "\" must hold from " + juce::String (engine::frameSize)
                + " samples (one analysis frame) to 2^31 samples";
        return std::nullopt;
    }

    Sound sound { file.getFileName(), juce::AudioBuffer<float> ((int) std::min (reader->numChannels, 2u), (int) length),
                  reader->sampleRate };
    reader->read (&sound.audio, 0, (int) length, 0, true, true);
    return sound;
}

bool writePicture (const juce::File& file, const juce::Image& picture)
{
    juce::MemoryOutputStream png;

    if (! juce::PNGImageFormat().writeImageToStream (picture, png))
        return false;

    const auto written = replaceFileWhole (file, png.getData(), png.getDataSize());

    if (written.failed())
        print ("Could not write \"" + file.getFullPathName() + "\": " + written.getErrorMessage());

    return written.wasOk();
}

// The editor as the user sees it after the match, in the spectrum view.
juce::Image pictureOf (MurkwellAudioProcessorEditor& editor)
{
    editor.refreshLabels();
    return editor.createComponentSnapshot (editor.getLocalBounds());
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto bytes = encodeWav (audio.getArrayOfReadPointers(), audio.getNumChannels(), audio.getNumSamples(),
                                  sampleRate, matchedBits);
    const auto written = replaceFileWhole (file, bytes);

    if (written.failed())
        print ("Could not write \"" + file.getFullPathName() + "\": " + written.getErrorMessage());

    return written.wasOk();
}

juce::String signedDb (double value)
{
    const auto tenths = std::lround (value * 10.0);
    return (tenths > 0 ? "+" : "") + juce::String ((double) tenths / 10.0, 1);
}

struct LargestMisses
{
    double source = 0.0, matched = 0.0;
};

// Prints the table and returns the largest band differences from the target.
LargestMisses printBands (const Sound& target, const Sound& source, const juce::AudioBuffer<float>& matched)
{
    const auto centres = BandLevels::thirdOctaveCentres (50.0, std::min (16000.0, target.sampleRate / 2.0 / 1.2));
    BandLevels targetBands (target.sampleRate, centres), sourceBands (target.sampleRate, centres),
               matchedBands (target.sampleRate, centres);
    targetBands.add (target.audio);
    sourceBands.add (source.audio);
    matchedBands.add (matched);

    const auto t = targetBands.levelsDb(), s = sourceBands.levelsDb(), m = matchedBands.levelsDb();
    double largestSource = 0.0, largestMatched = 0.0, sumSource = 0.0, sumMatched = 0.0;

    print ("Third-octave bands: long-term level minus the target's, in dB");
    print ("   band Hz    source   matched");

    for (size_t b = 0; b < centres.size(); ++b)
    {
        const auto sourceMiss = s[b] - t[b], matchedMiss = m[b] - t[b];
        print (juce::String (BandLevels::nominalFrequency (centres[b])).paddedLeft (' ', 10)
               + signedDb (sourceMiss).paddedLeft (' ', 10) + signedDb (matchedMiss).paddedLeft (' ', 10));
        largestSource = std::max (largestSource, std::abs (sourceMiss));
        largestMatched = std::max (largestMatched, std::abs (matchedMiss));
        sumSource += std::abs (sourceMiss);
        sumMatched += std::abs (matchedMiss);
    }

    const auto bands = (double) centres.size();
    print ("Source against target: largest " + juce::String (largestSource, 1) + " dB, mean " + juce::String (sumSource / bands, 1) + " dB");
    print ("Matched against target: largest " + juce::String (largestMatched, 1) + " dB, mean " + juce::String (sumMatched / bands, 1) + " dB");
    return { largestSource, largestMatched };
}

juce::String argumentAfter (const juce::StringArray& args, const juce::String& name)
{
    const auto index = args.indexOf (name);
    return index >= 0 ? args[index + 1] : juce::String();
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto targetPath = argumentAfter (args, "--target"), sourcePath = argumentAfter (args, "--source");
    const auto outPath = argumentAfter (args, "--out");
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (outPath.isEmpty() ? "matched.wav" : outPath);
    const auto picturePath = argumentAfter (args, "--picture");
    const auto picture = picturePath.isEmpty()
                           ? out.getSiblingFile (out.getFileNameWithoutExtension() + "-editor.png")
                           : juce::File::getCurrentWorkingDirectory().getChildFile (picturePath);

    if (targetPath.isEmpty() != sourcePath.isEmpty() || args.contains ("--help"))
    {
        print ("usage: varnelle-match [--target target.wav --source source.wav] [--out matched.wav] [--picture editor.png]"
               " [--within dB]");
        return 1;
    }

    Sound target, source;

    if (targetPath.isEmpty())
    {
        auto pair = makeDefaultSignals (defaultRate, (int) (defaultRate * defaultSeconds), defaultSeed);
        target = { "pink noise through a +8 dB peak at 2 kHz and a -6 dB shelf above 8 kHz", std::move (pair.target), defaultRate };
        source = { "the same pink noise, plain", std::move (pair.source), defaultRate };
    }
    else
    {
        juce::String error;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        auto t = readWav (cwd.getChildFile (targetPath), error);
        auto s = t ? readWav (cwd.getChildFile (sourcePath), error) : std::nullopt;

        if (! s)
        {
            print ("Cannot match: " + error);
            return 1;
        }

        if (t->sampleRate != s->sampleRate)
        {
            print ("Cannot match: the target is at " + juce::String (t->sampleRate) + " Hz and the source at "
                   + juce::String (s->sampleRate) + " Hz; a host runs one rate");
            return 1;
        }

        target = std::move (*t);
        source = std::move (*s);
    }

    print ("Match at " + juce::String (target.sampleRate, 0) + " Hz, the plug-in's default settings");
    print ("  target: " + target.name + ", " + juce::String (target.audio.getNumSamples() / target.sampleRate, 1) + " s");
    print ("  source: " + source.name + ", " + juce::String (source.audio.getNumSamples() / source.sampleRate, 1) + " s");

    MatchSession session (target.sampleRate);
    MurkwellAudioProcessorEditor editor (session.processor());
    RecordButtons buttons (editor);

    const auto targetFrames = session.record (SpectrumSide::target, target.audio, buttons);
    const auto sourceFrames = session.record (SpectrumSide::source, source.audio, buttons);
    print ("  recorded " + juce::String (targetFrames) + " target frames and " + juce::String (sourceFrames) + " source frames");

    if (! session.waitForImpulseResponse())
    {
        print ("No impulse response was designed.");
        return 2;
    }

    const auto response = copyImpulseResponse (session.processor().spectrumMatcher);
    print ("  impulse response: " + juce::String (response.samples.size()) + " samples at " + juce::String (response.sampleRate) + " Hz");

    const auto matched = session.audition (source.audio);

    if (! writeWav (out, matched, target.sampleRate))
        return 2;

    print ("  matched audio (\"AUDITION IR\" on): " + out.getFullPathName());

    if (! writePicture (picture, pictureOf (editor)))
        return 2;

    print ("  the editor: " + picture.getFullPathName());
    // A match succeeds when the matched audio comes closer to the target than the
    // source was; --within also asks every band to be that close.
    const auto misses = printBands (target, source, matched);
    const auto within = argumentAfter (args, "--within");
    const auto closeEnough = within.isEmpty() || misses.matched <= within.getDoubleValue();
    return misses.matched < misses.source && closeEnough ? 0 : 3;
}
