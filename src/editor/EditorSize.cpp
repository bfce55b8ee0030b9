#include "editor/EditorSize.h"

#include <algorithm>

namespace editor_size
{
namespace
{
constexpr double screenFactor = 0.9;
constexpr double aspectFactor = 1.8421052631578947; // 1400 / 760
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

    if (! displayUserAreaHeight.has_value())
        return clamped;

    return std::min (clamped, screenLimitWidth (*displayUserAreaHeight));
}
} // namespace editor_size
