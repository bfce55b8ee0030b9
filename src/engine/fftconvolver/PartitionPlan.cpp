#include "engine/fftconvolver/PartitionPlan.h"

#include <limits>
#include <map>
#include <utility>

namespace fftconvolver
{
namespace
{
// The layout that uses the head's partition size and then each of laterSizes
// (increasing) in turn, each level starting at twice its partition size.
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

// PartitionLevel::costPerSample is affine in the partition count; its two
// coefficients per size are worked out once per plan.
class CostTable
{
public:
    explicit CostTable (const Kernels& kernelTable) : kernels (kernelTable) {}

    void add (size_t size)
    {
        const auto fixed = PartitionLevel::costPerSample (size, 0, kernels);
        costs[size] = { fixed, PartitionLevel::costPerSample (size, 1, kernels) - fixed };
    }

    double costPerSample (const std::vector<LevelLayout>& levels) const
    {
        double cost = 0.0;

        for (const auto& level : levels)
        {
            const auto& [fixed, perPartition] = costs.at (level.partitionSize);
            cost += fixed + perPartition * (double) level.partitionCount;
        }

        return cost;
    }

private:
    const Kernels& kernels;
    std::map<size_t, std::pair<double, double>> costs;
};
} // namespace

std::vector<LevelLayout> planLevels (size_t impulseResponseLength, size_t headSize, const Kernels& kernels)
{
    if (impulseResponseLength <= headSize)
        return {};

    // Sizes a later level may take: it starts at twice its size, inside the response.
    std::vector<size_t> candidates;
    CostTable table (kernels);
    table.add (headSize);

    for (auto size = 2 * headSize; size <= maximumPartitionSize && 2 * size < impulseResponseLength; size *= 2)
    {
        candidates.push_back (size);
        table.add (size);
    }

    // Every increasing choice among them; a handful of sizes at most.
    std::vector<LevelLayout> best;
    auto bestCost = std::numeric_limits<double>::infinity();

    for (size_t subset = 0; subset < (size_t { 1 } << candidates.size()); ++subset)
    {
        std::vector<size_t> laterSizes;

        for (size_t c = 0; c < candidates.size(); ++c)
            if ((subset >> c) & 1)
                laterSizes.push_back (candidates[c]);

        auto levels = layoutWithSizes (impulseResponseLength, headSize, laterSizes);
        const auto cost = table.costPerSample (levels);

        if (cost < bestCost)
        {
            bestCost = cost;
            best = std::move (levels);
        }
    }

    return best;
}
} // namespace fftconvolver
