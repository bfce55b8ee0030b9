#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>

// The body of a program that draws one picture and writes it as PNG to the
// file named by its only argument (relative to the working directory).
inline int runImageTool (int argc, char** argv, const char* programName, const std::function<juce::Image()>& draw)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << programName << " FILE.png\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto picture = draw();

    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
