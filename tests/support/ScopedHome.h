#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// Points the user's home (and with it the application-data and documents
// folders) at a fresh temporary folder for as long as it lives, so tests never
// touch the real one or each other's.
class ScopedHome
{
public:
    ScopedHome()
        : previousHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : ""),
          folder (makeUniqueFolder())
    {
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& path() const noexcept { return folder; }

    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

private:
    // Tests run in parallel processes: the folder must be created atomically.
    static juce::File makeUniqueFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("varnelle-home-XXXXXX").getFullPathName().toStdString();
        return juce::File (juce::String (mkdtemp (pattern.data())));
    }

    juce::String previousHome;
    juce::File folder;
};
