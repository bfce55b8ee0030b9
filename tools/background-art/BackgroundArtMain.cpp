#include "BackgroundArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// varnelle-background-art FILE: draws the background picture and writes it to
// FILE as PNG.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: varnelle-background-art FILE.png\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto picture = drawBackgroundArt();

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
