#pragma once

#include "widgets/CustomLookAndFeel.h"

// A sheet of labelled cells, each showing one component painted over the piece
// of the background picture that the editor would put under it. Cells flow from
// left to right and wrap; a row title starts a new line.
class ContactSheet
{
public:
    ContactSheet (int width, int maximumHeight, float scale);
    ~ContactSheet();

    void startRow (const juce::String& title);

    // Paints the component as if placed at backdropOrigin on the picture, with
    // a margin of the picture around it and the caption below.
    void addCell (juce::Component& component, const juce::String& caption, juce::Point<int> backdropOrigin);

    // The sheet down to the last row drawn.
    juce::Image image() const;

private:
    void newLine();

    const int width;
    const float scale;
    juce::Image sheet;
    juce::Graphics g;
    juce::Image background;
    CustomLookAndFeel lookAndFeel;
    juce::Component host;
    juce::Point<int> cursor;
    int lineHeight = 0;
};
