/*
 * Scores stale nodes through a replaceable priority function and sorts those left by the result.
 * The installed function sits in one file-wide variable that starts as the default scorer, and the
 * ordering falls back to it when its caller passes none. The default reads the edited material
 * from the module controls on each call, so a change there affects the next ordering.
 */
#include "RlIIRNodeOrder.h"

#include "RlIIRModuleControls.h"

#include <algorithm>
#include <cmath>

namespace
{

LtIIRPriorityFunc g_priority = RlIIRDefaultPriority;

constexpr LtNat32 kStaleDiscarded = 0x8000, kLightingReset = 0x10000, kChildReshade = 0x20000;

} // namespace

LtStatus RlIIRDefaultPriority(void *material, double coverage, LtNat32 flags, LtNat32 *priority)
{
    if (!priority)
        return 18;
    void *edited = RlIIRModuleControlsGet()->editedMaterial;
    if (edited && material == edited) {
        *priority = 100001;
        return 0;
    }
    if (!material) {
        *priority = 100000;
        return 0;
    }
    LtNat32 band = 3;
    if (flags & kChildReshade)
        band = (flags & kStaleDiscarded) ? 0 : 1;
    else if (flags & kLightingReset)
        band = 2;
    // NaN counts as no coverage, since a clamp would let it through. Band 3 at 40 % gives 1000 +
    // 74250 + 9900 = 85150; full coverage there reaches 100000, still below the edited material.
    const double share = std::clamp(std::isnan(coverage) ? 0.0 : coverage, 0.0, 100.0);
    *priority = 1000 + 24750 * band + static_cast<LtNat32>(std::trunc(share * 247.5));
    return 0;
}

LtStatus RlIIRPrioritySet(LtIIRPriorityFunc function)
{
    if (!function)
        return 18;
    g_priority = function;
    return 0;
}

LtIIRPriorityFunc RlIIRPriorityGet(void)
{
    return g_priority;
}

LtStatus RlIIRNodeOrder(std::vector<RlIIRNodeOrderEntry> &nodes, LtNat32 area, LtIIRPriorityFunc priority)
{
    if (nodes.size() <= 1)
        return 0;
    if (!priority)
        priority = g_priority;
    for (RlIIRNodeOrderEntry &e : nodes) {
        const double coverage = area ? e.pixels * 100.0 / area : 0.0;
        const LtStatus status = priority(
            e.material, coverage, e.flags & (kStaleDiscarded | kLightingReset | kChildReshade), &e.priority);
        // Only bit 0x2 stops the loop; other non-zero statuses carry on.
        if (status & 0x2)
            return status;
    }
    std::erase_if(nodes, [](const RlIIRNodeOrderEntry &e) { return e.priority == 0; });
    std::stable_sort(
        nodes.begin(), nodes.end(),
        [](const RlIIRNodeOrderEntry &a, const RlIIRNodeOrderEntry &b) { return a.priority > b.priority; });
    return 0;
}
