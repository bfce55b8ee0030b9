/*
 * Tests the spectrum file format. The writer is checked byte for byte against a reference fixture
 * and against juce::String's eight-decimal text, also under a comma-decimal global locale. Loads
 * are checked in four ways: a load replaces one side with a count of one and mirrored bins, a rate
 * alert appears only for a different rate, a refused file leaves the whole engine unchanged, and a
 * file resized during a read causes no exception. RecordedEngine gives each side distinct sums and
 * counts so any stray change shows. FifoUnblocker and makeSocket create special files the loader
 * must refuse without hanging.
 */
#include "editor/SpectrumFile.h"
#include "processor/PluginProcessor.h"
#include "support/ScopedHome.h"
#include "support/StoppedWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <locale>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
juce::File referenceFile()
{
    // The fixture lives in the source tree, found through the compile definition.
    return juce::File (VARNELLE_TESTS_SOURCE_DIR).getChildFile ("editor/fixtures/reference.spectrum");
}

// The values the reference file was made from (independently of this code): bin i
// is i / 1024, except a few bins that show how values are rounded and written.
std::vector<float> referenceValues()
{
    // Bins from spectrumFileValueCount up to the frame size stay zero; only the first
    // spectrumFileValueCount go to the file.
    std::vector<float> values ((size_t) engine::frameSize, 0.0f);

    for (int i = 0; i < spectrumFileValueCount; ++i)
        values[(size_t) i] = (float) i * 0.0009765625f;

    values[1] = 0.5f;
    values[2] = 1.25f;
    values[3] = 4.9e-9f;                              // below half the last decimal: 0.00000000
    values[4] = 1.0e-8f;                              // 0.00000001
    values[5] = 12345.678f;                           // the float's own digits: 12345.67773438
    values[6] = std::numeric_limits<float>::max();    // all 39 digits
    values[7] = 0.123456789f;
    return values;
}

// Lines are joined with CRLF and no line break follows the last one.
juce::String valueLines (int count, const juce::String& value)
{
    juce::StringArray lines;
    for (int i = 0; i < count; ++i)
        lines.add (value);
    return lines.joinIntoString ("\r\n");
}

// A well-formed file's text, with one line replaced when asked (0 is the rate line).
juce::String spectrumText (const juce::String& rateLine = "48000", int replacedLine = -1, const juce::String& replacement = {})
{
    juce::StringArray lines;
    lines.add (rateLine);
    for (int i = 0; i < spectrumFileValueCount; ++i)
        lines.add (juce::String (0.25 + i * 0.001, 8));
    if (replacedLine >= 0)
        lines.set (replacedLine, replacement);
    return lines.joinIntoString ("\r\n");
}

// Distinct recordings on both sides, so that a change to either shows.
struct RecordedEngine : QuietEngine
{
    // Target bin i is 3 + i and source bin i is 5 + 2i, with counts 3 and 7. rebuildNeeded starts
    // false so that a load which sets it can be seen.
    RecordedEngine()
    {
        for (size_t i = 0; i < engine.targetSum.size(); ++i)
        {
            engine.targetSum[i] = 3.0f + (float) i;
            engine.sourceSum[i] = 5.0f + 2.0f * (float) i;
        }

        engine.targetBlockCount = 3;
        engine.sourceBlockCount = 7;
        engine.rebuildNeeded = false;
    }

    // Returns a reference, so tests can set the chosen side's count through it.
    int& count (SpectrumSide side) { return side == SpectrumSide::target ? engine.targetBlockCount : engine.sourceBlockCount; }
    SpectrumMatcher::Spectrum& sum (SpectrumSide side) { return side == SpectrumSide::target ? engine.targetSum : engine.sourceSum; }
};

SpectrumSide otherSide (SpectrumSide side) { return side == SpectrumSide::target ? SpectrumSide::source : SpectrumSide::target; }

// Stands by while a FIFO is loaded: should the reader still wait in open after
// two seconds, this opens the FIFO for writing and closes it again, so that the
// reader sees an empty file and the test fails instead of hanging.
class FifoUnblocker
{
public:
    // The thread starts only when stat reports a FIFO. A non-blocking write open on a FIFO
    // succeeds only while a reader has it open, so the open can free a stuck reader and otherwise
    // simply fails.
    explicit FifoUnblocker (const juce::File& path) : fifo (path.getFullPathName().toStdString())
    {
        struct stat info {};
        if (::stat (fifo.c_str(), &info) == 0 && S_ISFIFO (info.st_mode))
            thread = std::thread ([this]
            {
                std::unique_lock<std::mutex> lock (mutex);
                if (! finishedOrTimedOut.wait_for (lock, std::chrono::seconds (2), [this] { return finished; }))
                    if (const auto writer = ::open (fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                        ::close (writer);
            });
    }

    // Setting finished under the lock before notifying means a load that returned in time wakes
    // the thread at once instead of waiting out the two seconds.
    ~FifoUnblocker()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        finishedOrTimedOut.notify_all();
        if (thread.joinable())
            thread.join();
    }

private:
    const std::string fifo;
    std::mutex mutex;
    std::condition_variable finishedOrTimedOut;
    // Guarded by mutex; the wait predicate and the destructor read and write it only while holding
    // the lock.
    bool finished = false;
    std::thread thread;
};

juce::File makeSocket (const juce::File& f)
{
    // bind leaves a socket file at the path, which stays after the descriptor is closed; the copy
    // stops one byte short of sun_path so it stays terminated.
    const auto s = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, f.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    ::bind (s, reinterpret_cast<const sockaddr*> (&address), sizeof (address));
    ::close (s);
    return f;
}

// Each test gets its own ScopedHome, and file() names paths inside it.
struct SpectrumFileTest : ::testing::Test
{
    ScopedHome home;
    juce::File file (const juce::String& name) const { return home.path().getChildFile (name); }
};
} // namespace

TEST_F (SpectrumFileTest, TheWriterMakesTheReferenceFileByteForByte)
{
    juce::MemoryBlock expected;
    ASSERT_TRUE (referenceFile().loadFileAsData (expected)) << referenceFile().getFullPathName();
    // The size check catches a wrong or truncated fixture before any byte comparison.
    EXPECT_EQ (expected.getSize(), 49199u);

    // Also under a global locale with decimal commas and digit grouping, as a host
    // may set one: the file's format does not depend on it.
    struct GermanNumbers : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    // Saves the global locale so it can be restored after each write.
    const auto previous = std::locale::global (std::locale::classic());
    const std::locale locales[] = { std::locale::classic(), std::locale (std::locale::classic(), new GermanNumbers) };

    for (const auto& locale : locales)
    {
        std::locale::global (locale);
        const auto written = file ("written.spectrum");
        const auto alert = writeSpectrumFile (written, 48000, referenceValues());
        // Restored before any assertion, so a failed ASSERT cannot leave the comma locale in place
        // for later tests.
        std::locale::global (previous);

        ASSERT_FALSE (alert);
        juce::MemoryBlock actual;
        ASSERT_TRUE (written.loadFileAsData (actual));
        EXPECT_EQ (actual, expected) << "locale " << locale.name();
    }

    std::locale::global (std::locale (std::locale::classic(), new GermanNumbers));
    // Shows juce::String formatting following the global locale, which is why the writer must not
    // depend on it.
    EXPECT_EQ (juce::String (1234.5f, 8), "1.234,50000000") << "the fault it guards against";
    std::locale::global (previous);
}

TEST_F (SpectrumFileTest, SavedTextIsWhatJuceGivesForEightDecimals)
{
    const auto values = referenceValues();
    juce::StringArray lines;
    lines.addLines (formatSpectrumText (44100, values.data()));

    // One rate line plus spectrumFileValueCount value lines, so spectrumFileValueCount is 4096
    // here.
    ASSERT_EQ (lines.size(), 4097);
    EXPECT_EQ (lines[0], "44100");

    for (int i = 0; i < spectrumFileValueCount; ++i)
        ASSERT_EQ (lines[i + 1], juce::String (values[(size_t) i], 8)) << "bin " << i;
}

// spectrumToSave gives sum * gain / count. For the target with gain 2 and count 4, bin 0 is 3 *
// 0.5 = 1.5.
TEST_F (SpectrumFileTest, SaveThenLoadGivesTheSavedTextsWithACountOfOne)
{
    for (const auto side : { SpectrumSide::target, SpectrumSide::source })
    {
        RecordedEngine recorded;
        auto& e = recorded.engine;
        e.targetGain = 2.0f;
        e.sourceGain = 1.0f;
        recorded.count (side) = 4;

        // The side's average with its gain, as the plot shows it.
        const auto gain = side == SpectrumSide::target ? 2.0f : 1.0f;
        const auto values = spectrumToSave (e, side);
        ASSERT_EQ (values.size(), (size_t) engine::frameSize);
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ (values[i], recorded.sum (side)[i] * (gain / 4.0f));

        const auto saved = file ("saved.spectrum");
        ASSERT_FALSE (writeSpectrumFile (saved, e.sampleRate, values));

        // Loading sets the side's count to 1 and the sum to the file's values, so the saved
        // average comes back as the sum itself.
        const auto load = loadSpectrumFile (e, side, saved);
        EXPECT_TRUE (load.loaded);
        EXPECT_FALSE (load.alert) << "saved at the engine's own rate";
        EXPECT_EQ (recorded.count (side), 1);
        EXPECT_TRUE (e.rebuildNeeded);

        const auto& sum = recorded.sum (side);
        for (int i = 0; i < spectrumFileValueCount; ++i)
        {
            const auto text = juce::String (values[(size_t) i], 8);
            // Compared with the float parsed from the 8-decimal text, since writing rounds; bin i
            // and bin frameSize - i must then hold the same value.
            ASSERT_EQ (sum[(size_t) i], text.getFloatValue()) << "bin " << i;
            if (i > 0)
            {
                ASSERT_EQ (sum[(size_t) (engine::frameSize - i)], sum[(size_t) i]) << "mirrored bin " << i;
            }
        }
    }
}

TEST_F (SpectrumFileTest, LoadingOneSideLeavesTheOtherUntouched)
{
    for (const auto side : { SpectrumSide::target, SpectrumSide::source })
    {
        RecordedEngine recorded;
        const auto other = otherSide (side);
        // Copied before the load, so an unwanted write to the other side shows in the comparison.
        const auto otherSum = recorded.sum (other);
        const auto otherCount = recorded.count (other);

        ASSERT_TRUE (loadSpectrumFile (recorded.engine, side, referenceFile()).loaded);

        EXPECT_EQ (recorded.count (side), 1);
        EXPECT_EQ (recorded.sum (side)[1], 0.5f);
        EXPECT_EQ (recorded.count (other), otherCount);
        EXPECT_EQ (recorded.sum (other), otherSum);
    }
}

// Every case loads; only a readable, nonzero rate that differs from the engine's 48000 gives the
// alert.
TEST_F (SpectrumFileTest, TheRateAlertComesOnlyForAnotherRate)
{
    struct Case { const char* why; juce::String rateLine; bool alert; };
    const Case cases[] = {
        { "recorded at 44100 Hz, running at 48000 Hz", "44100", true },
        { "the same rate", "48000", false },
        { "an empty rate line holds no rate", "", false },
        { "text holds no rate", "rate", false },
        { "a rate of 0 is no rate", "0", false },
    };

    for (const auto& c : cases)
    {
        RecordedEngine recorded;
        const auto path = file ("rate.spectrum");
        ASSERT_TRUE (path.replaceWithText (spectrumText (c.rateLine)));

        const auto load = loadSpectrumFile (recorded.engine, SpectrumSide::target, path);

        EXPECT_TRUE (load.loaded) << c.why << ": the file is loaded all the same";
        EXPECT_EQ (recorded.engine.targetBlockCount, 1) << c.why;
        EXPECT_EQ (recorded.engine.targetSum[1], 0.251f) << c.why << ": bin for bin, no conversion";
        ASSERT_EQ ((bool) load.alert, c.alert) << c.why;

        if (c.alert)
        {
            EXPECT_EQ (load.alert->icon, juce::MessageBoxIconType::InfoIcon);
            EXPECT_EQ (load.alert->title, "Samplerate Difference");
            EXPECT_EQ (load.alert->message, "The samplerate of this spectrum does not match your currently selected samplerate");
        }
    }
}

// Each case runs for both sides, and every engine field a load can touch is checked against its
// state before the load.
TEST_F (SpectrumFileTest, RefusedFilesLeaveTheEngineAsItWasAndSayWhy)
{
    struct Case
    {
        const char* why;
        std::function<juce::File (const juce::File&)> make; // given a path, makes the file there
        juce::String reason;
    };

    const auto withText = [] (juce::String text)
    {
        return [text] (const juce::File& f) { f.replaceWithText (text, false, false, nullptr); return f; };
    };

    const auto withBytes = [] (std::string bytes)
    {
        return [bytes] (const juce::File& f) { f.replaceWithData (bytes.data(), bytes.size()); return f; };
    };

    // 1100 and 2,000,000 characters long; the messages quote only the first 40.
    const auto oneAndZeros = "1" + juce::String::repeatedString ("0", 1099);
    const auto sevens = juce::String::repeatedString ("7", 2000000);

    // Line numbers in the messages count from 1 and include the rate line. A trailing CRLF after
    // 4097 lines makes 4098 lines, and 1 + 4095 makes 4096.
    const Case cases[] = {
        { "empty", withText (""), "is empty" },
        { "missing", [] (const juce::File& f) { return f; }, "could not be read" },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); return f; }, "is a folder" },
        { "NaN", withText (spectrumText ("48000", 100, "nan")), "line 101 holds \"nan\"" },
        { "what the stream writes for NaN", withText (spectrumText ("48000", 4096, "-nan")), "line 4097 holds \"-nan\"" },
        { "inf", withText (spectrumText ("48000", 1, "inf")), "line 2 holds \"inf\"" },
        { "beyond the range of float", withText (spectrumText ("48000", 2, "1e39")), "line 3 holds \"1e39\"" },
        { "negative", withText (spectrumText ("48000", 3, "-0.50000000")), "line 4 holds \"-0.50000000\"" },
        { "too few lines", withText ("48000\r\n" + valueLines (4095, "0.5")), "has 4096 lines" },
        { "a final line break: 4097 value lines", withText (spectrumText() + "\r\n"), "has 4098 lines" },
        { "not text at all", withText (juce::String::repeatedString ("\x01\x02", 3000)), "not a spectrum file" },
        { "far too large", withText (juce::String::repeatedString ("0.5\n", 1200000)), "far larger" },
        { "an exponent beyond int", withText (spectrumText ("48000", 7, "1e4294967297")), "line 8 holds \"1e4294967297\"" },
        { "a negative exponent beyond int", withText (spectrumText ("48000", 8, "1e-4294967295")),
          "line 9 holds \"1e-4294967295\"" },
        { "1 and 1099 zeros", withText (spectrumText ("48000", 9, oneAndZeros)), "line 10 holds \"" + oneAndZeros.substring (0, 40) + "\"" },
        { "2,000,000 sevens", withText (spectrumText ("48000", 10, sevens)), "line 11 holds \"" + sevens.substring (0, 40) + "\"" },
        { "nothing but a byte order mark", withBytes ("\xef\xbb\xbf"), "is empty" },
        // JUCE drops a second mark itself: what it is given must not be a lone mark either.
        { "two byte order marks", withBytes ("\xef\xbb\xbf\xef\xbb\xbf"), "has 1 line " },
        { "a FIFO", [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0600); return f; },
          "a device, a pipe or a socket" },
        { "a device", [] (const juce::File&) { return juce::File ("/dev/null"); }, "a device, a pipe or a socket" },
        { "a socket", makeSocket, "a device, a pipe or a socket" },
    };

    for (const auto& c : cases)
    {
        for (const auto side : { SpectrumSide::target, SpectrumSide::source })
        {
            RecordedEngine recorded;
            const auto before = recorded.engine.targetSum;
            const auto sourceBefore = recorded.engine.sourceSum;
            const auto counter = recorded.engine.changeCounter.load();

            // The case index and a side letter make every path distinct; the third case's target
            // file, for example, is "refused-2t".
            const auto path = c.make (file ("refused-" + juce::String (&c - cases) + (side == SpectrumSide::target ? "t" : "s")));
            // Does nothing unless the case made a FIFO.
            const FifoUnblocker unblocker (path);
            const auto load = loadSpectrumFile (recorded.engine, side, path);

            EXPECT_FALSE (load.loaded) << c.why;
            ASSERT_TRUE (load.alert) << c.why;
            EXPECT_EQ (load.alert->title, "Spectrum Not Loaded") << c.why;
            EXPECT_TRUE (load.alert->message.contains (c.reason)) << c.why << ": " << load.alert->message;
            EXPECT_TRUE (load.alert->message.contains (side == SpectrumSide::target ? "target spectrum is unchanged"
                                                                                      : "source spectrum is unchanged"));

            EXPECT_EQ (recorded.engine.targetSum, before) << c.why;
            EXPECT_EQ (recorded.engine.sourceSum, sourceBefore) << c.why;
            EXPECT_EQ (recorded.engine.targetBlockCount, 3) << c.why;
            EXPECT_EQ (recorded.engine.sourceBlockCount, 7) << c.why;
            EXPECT_FALSE (recorded.engine.rebuildNeeded) << c.why;
            // The change counter must not move either, or an open editor would repaint after a
            // refused load.
            EXPECT_EQ (recorded.engine.changeCounter.load(), counter) << c.why;
        }
    }
}

TEST_F (SpectrumFileTest, AFileGrowingWhileItIsReadIsReadUpToTheCapOnly)
{
    // Another program grows the file to 2 TiB (sparse) and shrinks it back, over
    // and over, while it is loaded: whatever length a reader sees first, it must
    // not read on, or make room, for what the file becomes.
    const auto path = file ("growing.spectrum");
    ASSERT_TRUE (path.replaceWithText (spectrumText()));
    const auto pathName = path.getFullPathName().toStdString();
    const auto spectrumLength = (off_t) path.getSize();
    // 2 << 40 is 2 TiB; truncate makes the file that size without writing data, so the file stays
    // sparse.
    constexpr off_t twoTebibytes = (off_t) 2 << 40;

    std::atomic<bool> stop { false };
    std::atomic<int> cycles { 0 };
    std::thread grower ([&]
    {
        while (! stop)
        {
            ::truncate (pathName.c_str(), twoTebibytes);
            ::truncate (pathName.c_str(), spectrumLength);
            ++cycles;
        }
    });

    QuietEngine quiet;
    juce::String thrown;

    // Loads go on while the file has not changed often enough yet: a refusal of
    // the file at its full size takes a reader no time.
    for (int attempt = 0; (attempt < 200 || cycles < 20000) && thrown.isEmpty(); ++attempt)
    {
        try
        {
            const auto load = loadSpectrumFile (quiet.engine, SpectrumSide::target, path);
            if (! load.loaded)
            {
                // A load may succeed or be refused depending on the size it sees; a refusal must
                // come as an alert, never as a throw.
                EXPECT_EQ (load.alert ? load.alert->title : juce::String(), "Spectrum Not Loaded");
            }
        }
        catch (const std::exception& e)
        {
            thrown = juce::String ("attempt ") + juce::String (attempt) + ": " + e.what();
        }
    }

    stop = true;
    grower.join();
    EXPECT_TRUE (thrown.isEmpty()) << thrown;
}

TEST_F (SpectrumFileTest, ASideWithNothingRecordedCannotBeSaved)
{
    QuietEngine quiet;
    auto& e = quiet.engine;
    e.sourceBlockCount = 2;

    // hasRecordedSpectrum follows the block count: the target's count is 0, so it has nothing
    // recorded.
    EXPECT_FALSE (hasRecordedSpectrum (e, SpectrumSide::target));
    EXPECT_TRUE (hasRecordedSpectrum (e, SpectrumSide::source));
    EXPECT_TRUE (spectrumToSave (e, SpectrumSide::target).empty());

    // Neither an empty side nor values a load would refuse make a file, and a file
    // already there stays as it was.
    const auto path = file ("kept.spectrum");
    ASSERT_TRUE (path.replaceWithText ("kept"));

    auto notANumber = referenceValues();
    // A NaN that a load would refuse, in a bin the file covers.
    notANumber[4000] = std::nanf ("");

    for (const auto& values : { spectrumToSave (e, SpectrumSide::target), notANumber })
    {
        const auto alert = writeSpectrumFile (path, 48000, values);
        ASSERT_TRUE (alert);
        EXPECT_EQ (alert->title, "Spectrum Not Saved");
        // A refused save leaves the existing file's contents as they were.
        EXPECT_EQ (path.loadFileAsString(), "kept");
    }
}

TEST_F (SpectrumFileTest, TwoLoadedFilesInAFreshInstanceDesignAFilterAtAnySmoothing)
{
    // The files hold no bin 4096; both sides loaded into an instance that never
    // recorded must still give a finite curve there, or the smoothing spreads it.
    const auto targetFile = file ("target.spectrum"), sourceFile = file ("source.spectrum");
    ASSERT_TRUE (targetFile.replaceWithText (spectrumText ("48000", 2000, "0.90000000")));
    ASSERT_TRUE (sourceFile.replaceWithText (spectrumText()));

    MurkwellAudioProcessor processor;
    auto& e = processor.spectrumMatcher;
    stopWorker (e);
    // A nonzero smoothing, so a non-finite bin would spread to its neighbours.
    processor.getParameterByIndex (ParameterIndex::smooth).setValueNotifyingHost (0.1f);

    ASSERT_TRUE (loadSpectrumFile (e, SpectrumSide::target, targetFile).loaded);
    ASSERT_TRUE (loadSpectrumFile (e, SpectrumSide::source, sourceFile).loaded);
    // One worker pass designs the filter from both loaded sides.
    e.runWorkerPass();

    // Holding the engine mutex while reading state that the worker also uses.
    const std::lock_guard<std::mutex> lock (e.mutex);
    EXPECT_FALSE (e.rebuildNeeded) << "the design succeeded";
    ASSERT_EQ (e.impulseResponse.size(), (size_t) e.irLength.load());
    for (const auto bin : e.correctionCurve)
        ASSERT_TRUE (std::isfinite (bin));
    for (const auto sample : e.impulseResponse)
        ASSERT_TRUE (std::isfinite (sample));
}
