#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <iostream>
#include <vector>

// The body of a program that draws pictures and writes each as PNG to the file
// named by its argument, in order (relative to the working directory).
inline int runImageTool (int argc, char** argv, const char* programName, int pictureCount,
                         const std::function<std::vector<juce::Image>()>& draw)
{
    if (argc != pictureCount + 1)
    {
        std::cerr << "usage: " << programName;
        for (int i = 0; i < pictureCount; ++i)
            std::cerr << " FILE.png";
        std::cerr << "\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto pictures = draw();

    for (int i = 0; i < pictureCount; ++i)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[i + 1]);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (pictures[(size_t) i], stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}

// The same for a program that draws one picture.
inline int runImageTool (int argc, char** argv, const char* programName, const std::function<juce::Image()>& draw)
{
    return runImageTool (argc, argv, programName, 1, [&draw] { return std::vector<juce::Image> { draw() }; });
}
