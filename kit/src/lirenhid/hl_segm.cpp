// The continuous style's segments: every classified span that passes the
// output mask is kept as a segment, filed in the visible or the hidden
// list; stage 5 files them in the endpoint grid (hatch segments set aside)
// and stage 6 draws them as chains, then the hatch lines.
#include "hl_state.h"

#include "liview.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Carries classified spans from collection to drawing in calls that must follow one another:
// RlHiddenLineCollectSegment per span, then Begin, Process for a list, ChainsOutput and End.
// Segments stay in the scene's array, and the visible and hidden lists hold indices into it.
// Process sends each finite segment to the hatch groups, an arc record or the endpoint grid, from
// which ChainsOutput draws. Statuses are combined bit by bit, so one failing segment doesn't stop
// the others. The join tests at the end compare segments by object and flag class and change
// nothing.
typedef LtStatus (*SegmentFilter)(RlHlSegmentDescription *description);

typedef LtStatus (*SegmentReplace)(RlHlReplaceRecord *record);

// Read by RlHiddenLineSegmentsProcess, which tests the hatch bit first: a segment with both bits
// is filed as hatch and never offered to the circle callback.
constexpr LtNat32 kHatch = 0x80, kRound = 0x20000;

} // namespace

// Status 0 covers both a span that was kept and one that was left out. The state's collectPolygon
// is copied into the segment, so it must be set for the edge before this call.
LtStatus RlHiddenLineCollectSegment(_LtPrimitive *primitive, LtNat32 edge, LtNat32 flags,
                                    const double *parameters0, const double *parameters1, const double *end0,
                                    const double *end1)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    RlHlScene &scene = *s->scene;
    if (!s->classifyAll && !(flags & s->outputMask))
        return 0;
    // A span that projects to a single point makes no segment.
    if (std::fabs(end0[0] - end1[0]) < 1e-6 && std::fabs(end0[1] - end1[1]) < 1e-6)
        return 0;
    RlHlSegmentDescription d{primitive, edge, flags, {}, {{-1, -1}, {-1, -1}}, 0};
    std::memcpy(d.end[0], end0, sizeof d.end[0]);
    std::memcpy(d.end[1], end1, sizeof d.end[1]);
    // Parameters are taken as a pair; if either end lacks them, both keep -1.
    if (parameters0 && parameters1) {
        std::memcpy(d.parameters[0], parameters0, sizeof d.parameters[0]);
        std::memcpy(d.parameters[1], parameters1, sizeof d.parameters[1]);
    }
    // The filter runs after the output mask, so flags it changes aren't tested against the mask
    // again. An answer of 0 drops the span.
    if (auto filter = reinterpret_cast<SegmentFilter>(s->slots[0x190005 - 0x190001])) {
        if (!filter(&d))
            return 0;
    }
    try {
        // Flags, user word, ends and parameters come from the description as the filter left it,
        // but primitive and edge come from the arguments, so a filter can't change those two.
        RlHlSegment segment{primitive, edge, d.user, d.flags, {}, {}, {}, false, s->collectPolygon};
        std::memcpy(segment.end, d.end, sizeof segment.end);
        std::memcpy(segment.parameters, d.parameters, sizeof segment.parameters);
        const uint32_t index = uint32_t(scene.segments.size());
        scene.segments.push_back(std::move(segment));
        (d.flags & kRlHlHidden ? scene.hidden : scene.visible).push_back(index);
    } catch (const std::bad_alloc &) {
        return kRlHlNoMemory;
    }
    return 0;
}

// Sizes the grid from the number of segments collected, so collection must be finished by now.
LtStatus RlHiddenLineSegmentsBegin(RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    LtNat32 subImage[4] = {0, 0, 0, 0};
    const LtNat32 width = s->resolution ? s->resolution[0] : 0, height = s->resolution ? s->resolution[1] : 0;
    LtStatus status = 0;
    // When the view gives no sub-image, the whole image is used with inclusive limits: 640 by 480
    // gives 0 to 639 and 0 to 479.
    if (LiViewGetSubImage(nullptr, subImage) != 0 && width && height) {
        subImage[1] = width - 1;
        subImage[3] = height - 1;
    }
    try {
        status |= LtStatus(scene.grid.SetUp(width, height, subImage));
        // Two ends per segment.
        scene.grid.SetTolerance(double(s->chainTolerance) * 0.1, 2 * scene.segments.size());
    } catch (const std::bad_alloc &) {
        scene.grid.Release();
        return kRlHlNoMemory;
    }
    s->itemDone = 0;
    s->itemTotal = scene.visible.size();
    if (s->classifyAll || (s->outputMask & kRlHlHidden))
        s->itemTotal += scene.hidden.size();
    return status;
}

LtStatus RlHiddenLineSegmentsProcess(RlHlScene &scene, const std::vector<uint32_t> &list)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    auto replace = reinterpret_cast<SegmentReplace>(s->slots[0x190006 - 0x190001]);
    LtStatus status = 0;
    // The lists are walked from their heads: the segment filed last first.
    // A failed allocation ends the filing with its status; the run's exit
    // releases what was filed.
    try {
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            // An interruption ends the walk at once, unlike an error from a single segment, which
            // is merely added to the status.
            if (LtStatus i = RlHiddenLineInterrupted())
                return status | i;
            const uint32_t index = *it;
            const RlHlSegment &segment = scene.segments[index];
            bool finite = true;
            for (const auto &e : segment.end)
                for (double v : e)
                    finite = finite && std::isfinite(v);
            if (!finite) {
                // Not a number or infinite: nothing to draw or file.
            } else if (segment.flags & kHatch) {
                status |= RlHiddenLineHatchAddSegment(scene, index);
            } else if ((segment.flags & kRound) && replace) {
                RlHlReplaceRecord r{
                    segment.primitive, segment.edge, segment.flags, segment.user, {}, {}, {}, 0};
                std::memcpy(r.end, segment.end, sizeof r.end);
                // Flattens the two pairs: 0 and 1 are the first end's parameters, 2 and 3 the
                // second's.
                for (int k = 0; k < 4; ++k)
                    r.parameters[k] = s->parameters ? segment.parameters[k / 2][k % 2] : -1;
                // Starts as true so that a segment the callback declines, as well as one the
                // circle path refuses, still reaches the grid.
                bool refused = true;
                if (replace(&r))
                    status |= RlHiddenLineCircleAddSegment(scene, index, r.centre, r.radius, &refused);
                if (refused)
                    status |= RlHiddenLineSegmentAdmit(scene, index);
            } else {
                status |= RlHiddenLineSegmentAdmit(scene, index);
            }
            // Counted for segments that weren't finite too, since the total was taken from the
            // list sizes.
            RlHiddenLineItemDone(5);
        }
    } catch (const std::bad_alloc &) {
        status |= kRlHlNoMemory;
    }
    return status;
}

LtStatus RlHiddenLineChainsOutput(RlHlScene &scene)
{
    RlHiddenLineState *s = RlHiddenLineStateGet();
    s->itemDone = 0;
    s->itemTotal = uint64_t(scene.grid.IsSetUp() ? scene.grid.EndCount() : 0);
    // A failed allocation while chaining ends the drawing with its status.
    LtStatus status = 0;
    try {
        // Each step runs even if the one before reported an error; just a failed allocation skips
        // the rest.
        status = RlHiddenLineCirclesResolve(scene);
        status |= RlHiddenLineChainAll(scene);
        status |= RlHiddenLineHatchOutput(scene);
    } catch (const std::bad_alloc &) {
        status |= kRlHlNoMemory;
    }
    return status;
}

// The segments and their visible and hidden lists stay in the scene; what was filed from them
// goes.
void RlHiddenLineSegmentsEnd(RlHlScene &scene)
{
    scene.grid.Release();
    scene.hatchGroups.clear();
    scene.arcs.clear();
}

// With one record on each side the answer can only be 0 or 1.
LtNat32 RlHiddenLineJoinTest(const RlHlSegment &a, LtNat32 aFlags, const RlHlSegment &b, LtNat32 bFlags)
{
    const RlHlJoinRecord first{a.primitive, aFlags}, second{b.primitive, bFlags};
    return RlHiddenLineJoinTestLists(&first, 1, &second, 1);
}

LtNat32 RlHiddenLineJoinTestLists(const RlHlJoinRecord *a, size_t aCount, const RlHlJoinRecord *b,
                                  size_t bCount)
{
    constexpr LtNat32 kClasses = 0x1 | 0x2 | 0x4 | 0x10 | 0x200 | 0x1000;
    auto joins = [](const RlHlJoinRecord &x, const RlHlJoinRecord &y) {
        // Flags 0x210 and 0x200 share class 0x200 and join on one object. Two segments that share
        // only the visible bit 8 don't, as it is not among the classes.
        return x.primitive == y.primitive && (x.flags & y.flags & kClasses) != 0;
    };
    if (aCount == 0 || bCount == 0)
        return 0;
    if (joins(a[0], b[0]))
        return 1;
    if (aCount > 1) {
        // Tested before the mixed pairs, so 3 wins over 2: with objects P, Q against Q, Q and a
        // common class, the answer is 3 although B's first also matches A's second.
        if (bCount > 1 && joins(a[1], b[1]))
            return 3;
        if (joins(b[0], a[1]))
            return 2;
    }
    if (bCount > 1 && joins(b[1], a[0]))
        return 4;
    return 0;
}
