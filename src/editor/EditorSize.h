#pragma once

#include <optional>

// The editor's window size. It is laid out on a fixed design canvas and scaled
// uniformly, so its height always follows from its width; the width stays
// between 900 and 1400 pixels, and the height within 90 % of the primary
// display's usable height, which on a small display wins over the floor.
namespace editor_size
{
constexpr int designWidth = 1400;
constexpr int designHeight = 760;
constexpr int minimumWidth = 900;
constexpr int maximumWidth = designWidth;
constexpr int cornerHandleDesignSize = 24;

// (int) (width / 1400 * 760), in double precision.
int heightForWidth (int width) noexcept;

// The scale of every child but the corner handle: width / 1400, single precision.
float scaleForWidth (int width) noexcept;

// The widest width whose height fits the display's usable height.
int screenLimitWidth (int displayUserAreaHeight) noexcept;

// What a corner drag makes of a width: clamped to 900-1400, then to the screen
// limit when there is a display that can hold a 900-wide editor (488 pixels of
// user-area height); a smaller display counts as none.
int allowedWidth (int width, std::optional<int> displayUserAreaHeight) noexcept;

// Whether a point in the editor's own pixels lies in the strip of the title
// area that frames the product's name: in design units x strictly between 550
// and 850, y from the top down to 38, compared at the window's scale.
bool isInTitleStrip (int x, int y, int width) noexcept;
} // namespace editor_size
