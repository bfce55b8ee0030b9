#include "widgets/FlatButton.h"
#include "widgets/FlatToggleButton.h"
#include "widgets/RotaryKnobSmall.h"

#include "support/RepaintCounter.h"
#include "widgets/WidgetTesting.h"

// A disabled button's state never changes, so JUCE would not repaint it when
// the pointer comes and goes; the hover look must follow the pointer anyway.
TEST (HoverRepaint, EntryAndExitRepaintEnabledOrNot)
{
    FlatToggleButton toggle;
    FlatButton push;
    RotaryKnobSmall knob;

    for (auto* widget : std::initializer_list<juce::Component*> { &toggle, &push, &knob })
    {
        for (const auto enabled : { true, false })
        {
            SCOPED_TRACE (juce::String (typeid (*widget).name()) + (enabled ? " enabled" : " disabled"));
            widget->setSize (140, 38);
            widget->setVisible (true);
            widget->setEnabled (enabled);
            auto& counter = RepaintCounter::on (*widget);

            widget_testing::hover (*widget, true);
            EXPECT_GE (counter.repaints, 1);
            const auto afterEntry = counter.repaints;

            widget_testing::hover (*widget, false);
            EXPECT_GE (counter.repaints, afterEntry + 1);

            widget->setCachedComponentImage (nullptr);
        }
    }
}
