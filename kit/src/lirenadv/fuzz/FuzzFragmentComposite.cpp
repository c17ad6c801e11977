// Random edge segments through the coverage masks and random fragments
// (masks, depths to the 64-bit limits, opacities, transparencies and
// colours that may be NaN, infinite or huge, planes, handle keys, ray
// limits and the merge threshold) through ordering, merging, trimming and
// compositing of one pixel, with and without the background. Every
// addition answers 0 or 0x20000006; masks keep their areas within [0, 1];
// nothing writes outside the pixel or the fragment array. And random
// polygons (far outside the window, degenerate, coincident) walked through
// a 16 x 16 band of the A-buffer: every pixel is written, the band answers
// 0 or 0x20000006. And random edges (any x, depths and slopes over the
// depth range) through the z-buffer's scan line: its span and empty-run
// calls tile the window exactly, left to right.
#include "ra_abuf.h"
#include "ra_frag.h"
#include "ra_mask.h"
#include "ra_zbuf.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <limits>
#include <vector>

namespace
{

// Hands out the fuzz input front to back. Past the end each byte reads as zero and `at` stops at
// `size`, so a case that starts near the end still runs to completion and the same input always
// replays the same case.
struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint32_t U32()
    {
        // The first byte ends up highest. With only the bytes 01 02 left the result is 0x01020000.
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | (at < size ? data[at++] : 0);
        return v;
    }
    uint8_t U8() { return at < size ? data[at++] : 0; }
    bool More() const { return at < size; }
    // Ordinary values mostly, the awkward ones often enough.
    double Value()
    {
        // Three of the eight selectors give special values. The other five give -0.5 to 1.5 in
        // steps of 0.001, so opacities and colours fall on both sides of [0, 1]. An exhausted
        // reader yields selector 0, hence NaN.
        switch (U8() % 8) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return (U8() & 1) ? 1e300 : -1e300;
        case 2:
            return std::numeric_limits<double>::infinity();
        default:
            return (U32() % 2001) / 1000.0 - 0.5;
        }
    }
    int64_t Depth()
    {
        // The extremes are a quarter of the 64-bit limits, so the difference between the two,
        // about 2^62, still fits in an int64_t.
        switch (U8() % 6) {
        case 0:
            return INT64_MAX / 4;
        case 1:
            return -(INT64_MAX / 4);
        case 2:
            return 0x7FFFFFFF;
        default:
            return U32() % 4096;
        }
    }
};

// What `Shade` hands back for a fragment, reached through the fragment's `owner` pointer. It must
// therefore outlive every call that may still shade the fragment.
struct Surface
{
    double colour[3], transparency[3], alpha;
};

LtStatus Shade(RlFragmentContext *, RlFragment *fragment, LtNat32)
{
    // `owner` is cast unchecked, so each fragment built here has to point at a `Surface` before it
    // is added.
    const Surface *s = static_cast<const Surface *>(fragment->owner);
    std::memcpy(fragment->colour, s->colour, sizeof s->colour);
    std::memcpy(fragment->transparency, s->transparency, sizeof s->transparency);
    fragment->alpha = s->alpha;
    return 0;
}

LtStatus ShadeBackground(RlFragmentContext *, RlFragment *fragment, LtNat32)
{
    fragment->colour[0] = fragment->colour[1] = fragment->colour[2] = 0.5;
    return 0;
}

LtStatus Ambient(LtInt32, LtInt32, double, double *colour)
{
    colour[0] = colour[1] = colour[2] = 0.1;
    return 0;
}

// Counts pixels written. Only `Walk` reads it, and it resets the count first because `Fragments`
// writes through the same function.
int gWrites = 0;

void *Write(void *destination, const double *colour)
{
    ++gWrites;
    double *out = static_cast<double *>(destination);
    std::memcpy(out, colour, 3 * sizeof(double));
    // The advance by three doubles is what `Fragments` checks after resolving its pixel.
    return out + 3;
}

// Feeds up to eight segments of one pixel into a single coverage state, then checks the area and
// the sample point derived from the resulting mask.
void Masks(Reader &in, const RlCoverageTable &table)
{
    const LtInt32 column = static_cast<LtInt32>(in.U32() % 4096) - 2048;
    const LtInt32 row = static_cast<LtInt32>(in.U32() % 4096) - 2048;
    const int count = 1 + in.U8() % 8;
    std::vector<RlCoverageSegment> segments(count);
    auto point = [&](RlCoveragePoint *p) {
        // Inside the pixel mostly; on its sides, corners and far outside
        // too.
        const uint8_t kind = in.U8();
        const LtInt32 u = static_cast<LtInt32>(in.U32() % 257), v = static_cast<LtInt32>(in.U32() % 257);
        // A pixel is 256 units wide. Bits 0-1 of `kind` pick the left side, the right side or a
        // free x, and bits 2-3 do the same for y. With column 3 and kind 0x05, x is 3 * 256 + 256
        // = 1024, the right side, and y lies on the row's far side.
        p->x = column * 256 + ((kind & 3) == 0 ? 0 : (kind & 3) == 1 ? 256 : u);
        p->y = row * 256 + ((kind & 12) == 0 ? 0 : (kind & 12) == 4 ? 256 : v);
        // With bits 4 and 5 both set, x becomes any 32-bit value, overriding the choice above.
        if ((kind & 0x30) == 0x30)
            p->x = static_cast<LtInt32>(in.U32());
        p->xRemainder = (kind & 0x40) ? 1 : 0;
        p->depth = in.Depth();
    };
    for (RlCoverageSegment &s : segments) {
        point(&s.entry);
        point(&s.exit);
        s.zeroLength = (in.U8() & 7) == 0;
    }
    RlCoverageState state{};
    const bool corner = in.U8() & 1;
    const LtInt32 stepX = static_cast<LtInt32>(in.U32()), stepY = static_cast<LtInt32>(in.U32());
    // A segment may come twice: the left-side list must not loop.
    for (int i = 0; i < count; ++i) {
        // The repeat passes the same object again, not a copy, and it takes the place of segment
        // i. The first and last flags still follow the position i.
        RlCoverageSegment *s = &segments[(in.U8() & 1) && i ? i - 1 : i];
        const int closed = RlCoverageMaskCompute(&table, &state, column, row, s, i == 0, i + 1 == count,
                                                 corner, stepX, stepY);
        if (closed != 0 && closed != 1)
            std::abort();
    }
    const double area = RlCoverageArea(state.mask);
    // Written as a negated range so that NaN fails as well.
    if (!(area >= 0.0 && area <= 1.0))
        std::abort();
    double x, y, runs[8];
    RlCoverageSamplePoint(state.mask, &x, &y);
    if (!(x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0))
        std::abort();
    RlCoverageSampleRuns(state.mask, runs);
}

// Builds one pixel's fragment list, then sorts, merges, perhaps trims, and resolves it, in that
// order. The context points at locals of this function, so it cannot outlive the call.
void Fragments(Reader &in)
{
    RlFragmentContext context{};
    RlFragmentContextReset(&context);
    if (RlFragmentArrayCreate(&context.array) != 0)
        return;
    double pixelAlpha = 0.0, u = 0.0;
    LtInt32 column = 0;
    context.shade = Shade;
    context.shadeBackground = ShadeBackground;
    context.ambient = Ambient;
    context.writer = Write;
    context.pixelAlpha = &pixelAlpha;
    context.pixelColumn = &column;
    context.pixelU = &u;
    context.inverseWidth = 1.0 / 64;
    context.backgroundInUse = in.U8() & 1;
    for (int k : {kRlRayAll, kRlRayTransparency}) {
        context.rays[k].maximumDepth = in.U32() % 40;
        context.rays[k].minimumContribution = in.Value();
    }
    context.mergeThreshold = in.Value();

    // Several surfaces share primitives, so same-surface merging is tried.
    const int count = in.U8() % 48;
    // Both vectors get their final size here because fragments keep pointers into `surfaces`;
    // growing it later would leave `owner` dangling.
    std::vector<Surface> surfaces(count);
    std::vector<RlFragment> fragments(count);
    // Only the addresses matter: they serve as four primitive identities for up to 47 fragments.
    int primitives[4];
    for (int i = 0; i < count; ++i) {
        Surface &s = surfaces[i];
        for (int c = 0; c < 3; ++c) {
            s.colour[c] = in.Value();
            s.transparency[c] = (in.U8() & 3) ? 0.0 : in.Value();
        }
        s.alpha = (in.U8() & 3) ? 1.0 : in.Value();
        RlFragment &f = fragments[i];
        f.flags = in.U8() & (kRlFragmentOpaque | kRlFragmentOwnSample | kRlFragmentMerges);
        f.mask = (in.U8() & 1) ? kRlFullMask : in.U32();
        // The area is derived from the mask so that the two agree from the start, as the later
        // range check on areas presumes.
        f.area = RlCoverageArea(f.mask);
        f.least = in.Depth();
        // The two depths are drawn independently, so `greatest` may lie below `least`.
        f.greatest = (in.U8() & 1) ? f.least : in.Depth();
        f.handleKey = in.U32() % 16;
        for (double &p : f.plane)
            p = (in.U8() & 1) ? 0.0 : in.Value();
        f.plane[2] = (in.U8() & 1) ? 1.0 : f.plane[2];
        f.primitive = &primitives[in.U8() % 4];
        f.unprepared = (in.U8() & 15) == 0;
        f.owner = &s;
        // A refused addition does not end the loop, so the list can hold fewer fragments than
        // `count`.
        const LtStatus added = RlFragmentAdd(&context.array, &f);
        if (added != 0 && added != 0x20000006u)
            std::abort();
    }
    RlFragmentListSort(&context.array);
    RlFragmentListMerge(&context, in.U8() & 1);
    if (in.U8() & 1)
        RlFragmentListTrimEdgePixel(&context.array);
    for (const RlFragment *f = context.array.head; f; f = f->next)
        if (f->area < 0.0 || f->area > 1.0)
            std::abort();
    // The fourth double is a guard: a resolve that writes more than three components changes
    // 12345.0.
    double pixel[4] = {0, 0, 0, 12345.0};
    void *after = RlFragmentPixelResolve(&context, 0, in.U8() & 1, pixel);
    // `column` started at 0, so the resolve must also have stepped it exactly once.
    if (after != pixel + 3 || pixel[3] != 12345.0 || column != 1)
        std::abort();
    RlFragmentArrayFree(&context.array);
}


// Walks 1 to 12 random polygons through a whole band: build polygons and edges, begin the band,
// file the edges by row, scan the rows in ascending order, end the band.
void Walk(Reader &in, const RlCoverageTable &table)
{
    constexpr LtInt32 kSize = 16;
    RlABufferContext context{};
    RlFragmentContextReset(&context.fragments);
    context.fragments.shade = Shade;
    context.fragments.writer = Write;
    context.fragments.inverseWidth = 1.0 / kSize;
    context.table = &table;
    context.lastColumn = context.lastRow = kSize - 1;
    context.merging = in.U8() & 1;
    context.viewRay[2] = -1.0;
    const int count = 1 + in.U8() % 12;
    // Polygons, edges and surfaces are linked by address, so all these vectors are sized before
    // the first pointer into them is taken.
    std::vector<Surface> surfaces(count);
    std::vector<RlABufferPolygon> polygons(count);
    std::vector<std::vector<RlABufferEdge>> edges(count);
    std::vector<std::pair<LtInt32, RlABufferEdge *>> pending;
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            surfaces[i].colour[c] = in.Value();
            surfaces[i].transparency[c] = (in.U8() & 3) ? 0.0 : in.Value();
        }
        surfaces[i].alpha = (in.U8() & 3) ? 1.0 : in.Value();
        RlABufferPolygon &p = polygons[i];
        RlABufferPolygonBegin(&p, static_cast<LtInt32>(in.U32() % 4096) - 2048,
                              static_cast<LtInt32>(in.U32() % 4096) - 2048);
        p.fragment.owner = &surfaces[i];
        p.fragment.flags = in.U8() & kRlFragmentOpaque;
        p.fragment.handleKey = in.U32() % 8;
        p.fragment.plane[2] = 1.0;
        p.fragment.plane[3] = in.Value();
        p.fragment.primitive = &surfaces[in.U8() % count];
        const int corners = 3 + in.U8() % 4;
        std::vector<RlCoveragePoint> outline(corners);
        for (RlCoveragePoint &v : outline) {
            // Mostly over the band, sometimes far left or right of it.
            const uint8_t kind = in.U8();
            // The usual x runs from -256 to 4351, one pixel beyond either side of the band's 0 to
            // 4095. One kind in eight reaches 2^24 units out.
            v.x = (kind & 7) == 0 ? static_cast<LtInt32>(in.U32() % (1u << 25)) - (1 << 24)
                                  : static_cast<LtInt32>(in.U32() % (kSize * 256 + 512)) - 256;
            // y stays within 0 to 4095, so no corner lies above or below the band.
            v.y = static_cast<LtInt32>(in.U32() % (kSize * 256));
            // Snapping makes corners coincide and edges run level or along pixel sides: y 511
            // becomes 256, and x 400 becomes 384, a half-pixel step.
            if (kind & 8)
                v.y &= ~255;
            if (kind & 16)
                v.x &= ~127;
            // The remainder keeps the sign and bounds the depth below 2^40 in magnitude: INT64_MAX
            // / 4 becomes 2^40 - 1.
            v.depth = in.Depth() % (1LL << 40);
        }
        edges[i].resize(corners);
        for (int k = 0; k < corners; ++k)
            pending.push_back(
                {RlABufferEdgeBegin(&edges[i][k], &p, outline[k], outline[(k + 1) % corners]), &edges[i][k]});
    }
    if (RlABufferBandBegin(&context) != 0)
        return;
    gWrites = 0;
    for (auto &[row, edge] : pending)
        if (RlEdgeBucketAdd(&context.lists, row, &edge->list) & 0x2)
            std::abort();
    // One double more than the 768 of the picture, as a guard against writing past the last row.
    std::vector<double> image(3 * kSize * kSize + 1, std::numeric_limits<double>::quiet_NaN());
    image.back() = 12345.0;
    for (LtInt32 row = 0; row < kSize; ++row)
        if (RlABufferScanLine(&context, row, &image[3 * kSize * row]) != 0)
            std::abort();
    const LtStatus status = RlABufferBandEnd(&context);
    if (status != 0 && status != 0x20000006u)
        std::abort();
    // The count shows that 256 pixels were written. The contents could not, since a surface colour
    // may itself be NaN.
    if (gWrites != kSize * kSize || image.back() != 12345.0)
        std::abort();
}


// Progress over one scan line: the column the next call must start at, and a flag that stays set
// once any call fails to fit.
struct Tiling
{
    LtInt32 next;
    bool broken;
};

// Shared by the span and empty-run callbacks. For a window of 3 to 10, calls 3-5 and 6-10 leave
// `next` at 11; a gap, an overlap or a reversed run sets `broken`.
void Tile(RlZBufferContext *context, LtInt32 first, LtInt32 last)
{
    Tiling *t = static_cast<Tiling *>(context->user);
    if (first != t->next || last < first)
        t->broken = true;
    t->next = last + 1;
}

void *TileSpan(RlZBufferContext *context, RlZBufferPolygon *, LtInt32 first, LtInt32 last, void *buffer)
{
    Tile(context, first, last);
    // The buffer goes back unmoved. `ZBufferLine` passes null for it, and only the column ranges
    // are examined.
    return buffer;
}

void *TileEmpty(RlZBufferContext *context, LtInt32 first, LtInt32 last, void *buffer)
{
    Tile(context, first, last);
    return buffer;
}

void ZBufferLine(Reader &in)
{
    RlZBufferContext context{};
    context.firstColumn = static_cast<LtInt32>(in.U8() % 8);
    // The last column is never below the first, so the window holds 1 to 64 columns.
    context.lastColumn = context.firstColumn + static_cast<LtInt32>(in.U8() % 64);
    context.span = TileSpan;
    context.empty = TileEmpty;
    Tiling tiling{context.firstColumn, false};
    context.user = &tiling;
    const int polygonCount = 1 + in.U8() % 8;
    std::vector<RlZBufferPolygon> polygons(polygonCount);
    for (RlZBufferPolygon &p : polygons)
        p.stepX = static_cast<LtInt32>(in.U32() % 65536) - 32768;
    const int edgeCount = in.U8() % 24;
    std::vector<RlZBufferEdge> edges(edgeCount);
    for (RlZBufferEdge &e : edges) {
        const uint8_t kind = in.U8();
        // Usually x covers columns -1 to 78, beyond both ends of the widest window, which ends at
        // column 70. One kind in four takes any 32-bit value.
        e.list.x = (kind & 3) == 0 ? static_cast<LtInt32>(in.U32())
                                   : static_cast<LtInt32>(in.U32() % (80 * 256)) - 256;
        // Edges are dealt out at random, so a polygon may own none, or an odd number that never
        // pairs up.
        e.polygon = &polygons[in.U8() % polygonCount];
        e.depth = in.U32() & 0x7FFFFFFF;
    }
    // The active list comes in x order.
    std::vector<RlZBufferEdge *> order;
    for (RlZBufferEdge &e : edges)
        order.push_back(&e);
    // An insertion sort on the pointers; the edges themselves stay put, and edges of equal x keep
    // their creation order.
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && order[j - 1]->list.x > order[j]->list.x; --j)
            std::swap(order[j - 1], order[j]);
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->list.next = i + 1 < order.size() ? &order[i + 1]->list : nullptr;
    // Without edges the head is null, and the callbacks must still cover the whole window.
    if (RlZBufferScanLine(&context, order.empty() ? nullptr : &order[0]->list, nullptr) != 0)
        std::abort();
    if (tiling.broken || tiling.next != context.lastColumn + 1)
        std::abort();
    RlZBufferContextFree(&context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RlCoverageTable table{};
    // The table is built on the first input and shared by later ones. If building fails, the input
    // is passed over and the next one tries again.
    if (!table.entries && RlCoverageMaskTableBuild(&table) != 0)
        return 0;
    Reader in{data, size};
    // Each round consumes at least its selector byte, so the loop ends. One input can run several
    // cases, each starting where the previous one stopped reading.
    while (in.More()) {
        switch (in.U8() % 4) {
        case 0:
            Masks(in, table);
            break;
        case 1:
            Fragments(in);
            break;
        case 2:
            Walk(in, table);
            break;
        default:
            ZBufferLine(in);
            break;
        }
    }
    return 0;
}
