#include "engine/fftconvolver/PartitionPlan.h"

#include <limits>

namespace fftconvolver
{
namespace
{
std::vector<LevelLayout> layoutWithSizes (size_t impulseResponseLength, size_t headSize, const std::vector<size_t>& laterSizes)
{
    std::vector<LevelLayout> levels { { headSize, headSize, 0 } };

    for (auto size : laterSizes)
    {
        auto& previous = levels.back();
        previous.partitionCount = (2 * size - previous.offset) / previous.partitionSize;
        levels.push_back ({ size, 2 * size, 0 });
    }

    auto& last = levels.back();
    last.partitionCount = (impulseResponseLength - last.offset + last.partitionSize - 1) / last.partitionSize;
    return levels;
}
} // namespace

std::vector<LevelLayout> planLevels (size_t impulseResponseLength, size_t headSize)
{
    if (impulseResponseLength <= headSize)
        return {};

    // Sizes a later level may take: it starts at twice its size, inside the response.
    std::vector<size_t> candidates;
    std::vector<double> fixedCost, partitionCost;

    for (auto size = 2 * headSize; size <= maximumPartitionSize && 2 * size < impulseResponseLength; size *= 2)
    {
        candidates.push_back (size);
        fixedCost.push_back (PartitionLevel::costPerSample (size, 0));
        partitionCost.push_back (PartitionLevel::costPerSample (size, 1) - fixedCost.back());
    }

    const auto headFixed = PartitionLevel::costPerSample (headSize, 0);
    const auto headPartition = PartitionLevel::costPerSample (headSize, 1) - headFixed;

    std::vector<LevelLayout> best;
    auto bestCost = std::numeric_limits<double>::infinity();

    for (size_t subset = 0; subset < (size_t { 1 } << candidates.size()); ++subset)
    {
        std::vector<size_t> sizes;

        for (size_t c = 0; c < candidates.size(); ++c)
            if ((subset >> c) & 1)
                sizes.push_back (c);

        std::vector<size_t> laterSizes;

        for (auto c : sizes)
            laterSizes.push_back (candidates[c]);

        const auto levels = layoutWithSizes (impulseResponseLength, headSize, laterSizes);
        auto cost = headFixed + headPartition * (double) levels.front().partitionCount;

        for (size_t i = 0; i < sizes.size(); ++i)
            cost += fixedCost[sizes[i]] + partitionCost[sizes[i]] * (double) levels[i + 1].partitionCount;

        if (cost < bestCost)
        {
            bestCost = cost;
            best = levels;
        }
    }

    return best;
}
} // namespace fftconvolver
