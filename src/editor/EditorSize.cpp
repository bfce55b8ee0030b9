#include "editor/EditorSize.h"

#include <algorithm>

namespace editor_size
{
namespace
{
constexpr double screenFactor = 0.9;
constexpr double aspectFactor = 1.8421052631578947; // 1400 / 760
constexpr float titleStripLeft = 550.0f, titleStripRight = 850.0f, titleStripBottom = 38.0f;
} // namespace

int heightForWidth (int width) noexcept
{
    return (int) (width / (double) designWidth * (double) designHeight);
}

float scaleForWidth (int width) noexcept
{
    return (float) width / (float) designWidth;
}

int screenLimitWidth (int displayUserAreaHeight) noexcept
{
    return (int) ((int) (displayUserAreaHeight * screenFactor) * aspectFactor);
}

int allowedWidth (int width, std::optional<int> displayUserAreaHeight) noexcept
{
    const auto clamped = std::clamp (width, minimumWidth, maximumWidth);

    // A display that cannot hold even the smallest editor (a user area reported
    // as 0 pixels, say) would shrink the window to nothing: take it as none.
    if (! displayUserAreaHeight.has_value() || *displayUserAreaHeight < heightForWidth (minimumWidth))
        return clamped;

    return std::min (clamped, screenLimitWidth (*displayUserAreaHeight));
}

bool isInTitleStrip (int x, int y, int width) noexcept
{
    const auto s = scaleForWidth (width);
    return (float) y <= titleStripBottom * s && titleStripLeft * s < (float) x && (float) x < titleStripRight * s;
}
} // namespace editor_size
