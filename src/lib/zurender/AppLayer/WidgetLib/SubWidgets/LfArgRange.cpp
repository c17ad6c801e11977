/*
 * Asks for an argument's range in stages, kind, base type, presence flags and bounds, and returns
 * the unbounded default as soon as a stage gives no usable answer.
 */
#include "SubWidgets/LfArgRange.h"

#include "Api/LfShaderArg.h"

#include <cmath>
#include <cstdint>

namespace
{
// The range enquiries: its kind (1: one range), its base type, the two
// presence flags and the two bounds.
constexpr LtNat32 kRangeKind = 0x9B0001, kRangeBase = 0x9B0002, kRangePresent = 0x9B0004,
                  kRangeBounds = 0x9B0005;

double BoundOf(const void *values, unsigned base, int i)
{
    // The base type decides how the untyped array is read, since the integer and double elements
    // differ in size.
    if (!values)
        return 0;
    switch (base) {
    case 1:
        return static_cast<const int32_t *>(values)[i];
    case 2:
        return static_cast<const uint32_t *>(values)[i];
    case 3:
    case 4:
        return static_cast<const double *>(values)[i];
    default:
        return 0;
    }
}
} // namespace

LtArgRange LfArgRange(_LtEntity *shader, unsigned short argument)
{
    LtArgRange r;
    LtData kind{}, base{}, present{}, bounds{};
    // Bit 2 in an enquiry's result counts as no answer, here and below.
    if ((LfShaderArgGet(shader, argument, kRangeKind, kind) & 2) || kind.value.n32 != 1)
        return r;
    if ((LfShaderArgGet(shader, argument, kRangeBase, base) & 2) ||
        (LfShaderArgGet(shader, argument, kRangePresent, present) & 2) || !present.value.ptr ||
        (LfShaderArgGet(shader, argument, kRangeBounds, bounds) & 2))
        return r;
    // Says only that a range was read; both sides may still be open. Flags 1 and 0 with bounds 0
    // and 10 give low 0 and high 1e20.
    r.bounded = true;
    const auto *on = static_cast<const LtBoolean *>(present.value.ptr);
    const double low = BoundOf(bounds.value.ptr, base.value.n32, 0);
    const double high = BoundOf(bounds.value.ptr, base.value.n32, 1);
    r.hasLow = on[0] != 0 && std::isfinite(low);
    r.hasHigh = on[1] != 0 && std::isfinite(high);
    if (r.hasLow)
        r.low = low;
    if (r.hasHigh)
        r.high = high;
    return r;
}
