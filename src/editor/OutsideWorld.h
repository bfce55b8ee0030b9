#pragma once

#include <optional>

// What the editor asks of the world outside the plug-in. The editor holds one;
// tests give it their own so that nothing they run depends on the machine's
// display or opens anything they cannot close. Message thread only.
class OutsideWorld
{
public:
    virtual ~OutsideWorld() = default;

    // The usable height of the primary display in pixels, or nothing when the
    // system reports no display.
    virtual std::optional<int> primaryDisplayUserAreaHeight() const;
};
