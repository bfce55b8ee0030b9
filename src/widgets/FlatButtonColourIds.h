#pragma once

// Colour IDs through which FlatButton and FlatToggleButton take their fill and
// text colours: set on a button with setColour, or registered as defaults by
// CustomLookAndFeel.
enum FlatButtonColourIds
{
    buttonOnColourId = 0x200001,   // fill of a FlatButton, and of a FlatToggleButton that is on
    buttonOffColourId = 0x200002,  // fill of a FlatToggleButton that is off
    buttonTextColourId = 0x200003  // text of both
};
