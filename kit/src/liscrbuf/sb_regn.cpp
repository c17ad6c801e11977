// Regions: sets of pixels kept as horizontal spans line by line, each span
// with the pixel offset of its data in an extended plane. A new span
// replaces the pixels it covers; the remaining pieces of old spans keep
// the data of their own pixels. Lines are kept by row number, so rows may
// lie any distance apart.
#include "sb_vars.h"

#include <algorithm>
#include <new>

namespace
{

// The spans of one row, sorted by x0, with no pixel in two spans and both ends included. Find
// stops early on the strength of that order. Neighbouring spans may touch and still stay separate,
// as their data offsets can differ.
typedef std::vector<RlSbSpan> Line;

void Order(LtInt32 &x0, LtInt32 &x1)
{
    if (x0 > x1)
        std::swap(x0, x1);
}

// Inserts [a, b] with its data into a sorted, disjoint line.
void Insert(Line &line, const RlSbSpan &span)
{
    // The new line is built aside and swapped in at the end, so running out of memory leaves the
    // old one whole. Inserting [3, 5] with data 200 into [0, 9] with data 100 gives [0, 2] with
    // 100, [3, 5] with 200 and [6, 9] with 106.
    Line out;
    // At most two spans are gained: the new one, and one more when it splits an old span in two.
    out.reserve(line.size() + 2);
    bool placed = false;
    for (const RlSbSpan &old : line) {
        if (old.x1 < span.x0) {
            out.push_back(old);
            continue;
        }
        // The first old span to the right of the new one marks its place. The flag keeps it from
        // being entered again when several old spans overlap it or follow it.
        if (old.x0 > span.x1) {
            if (!placed) {
                out.push_back(span);
                placed = true;
            }
            out.push_back(old);
            continue;
        }
        // The left piece keeps its first pixel, so its data is unchanged. old.x0 lies below
        // span.x0 here, so subtracting 1 cannot go under the integer range.
        if (old.x0 < span.x0)
            out.push_back({old.x0, span.x0 - 1, old.data});
        if (!placed) {
            out.push_back(span);
            placed = true;
        }
        // The right piece starts further along the old records, so its data moves by the pixels
        // cut off before it: 100 + (6 - 0) = 106 in the case above.
        if (old.x1 > span.x1)
            out.push_back({span.x1 + 1, old.x1, old.data + (span.x1 + 1 - old.x0)});
    }
    if (!placed)
        out.push_back(span);
    line.swap(out);
}

// How a requested span meets the stored spans: kWhole when both its ends lie in the same one,
// kPartly when just one end does.
enum Found
{
    kNone,
    kPartly,
    kWhole
};

// Returns the first stored span that holds an end of the request. With [0, 4] and [5, 9] stored, a
// request for [2, 7] is kPartly although its pixels are all present, because no single data offset
// covers both. The pointer put in span leads into the line and lasts until that line is changed.
Found Find(const RlScreenBufferRegion *r, LtInt32 y, LtInt32 x0, LtInt32 x1, const RlSbSpan **span,
           LtInt32 *data)
{
    Order(x0, x1);
    // The bounding box settles most misses without a map lookup. It holds no meaning while
    // nonEmpty is false, so that flag is tested first.
    if (!r->nonEmpty || y < r->minY || y > r->maxY || x1 < r->minX || x0 > r->maxX)
        return kNone;
    auto it = r->lines.find(y);
    if (it == r->lines.end())
        return kNone;
    for (const RlSbSpan &s : it->second) {
        if (s.x0 > x1)
            break;
        const bool lo = x0 >= s.x0 && x0 <= s.x1, hi = x1 >= s.x0 && x1 <= s.x1;
        if (lo || hi) {
            if (span)
                *span = &s;
            // Steps from the span's first pixel to the requested one: a span from 10 with data 100
            // gives 103 for x0 = 13.
            if (data)
                *data = s.data + (x0 - s.x0);
            return lo && hi ? kWhole : kPartly;
        }
    }
    return kNone;
}

// The merged pixel intervals of a line.
std::vector<std::pair<int64_t, int64_t>> Intervals(const Line &line)
{
    // Touching spans are joined, [0, 4] and [5, 9] becoming [0, 9], so that one line never adds
    // more than 1 to the depth in Combine. The 64-bit ends let the + 1 work at the largest column.
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const RlSbSpan &s : line) {
        if (!out.empty() && out.back().second + 1 >= s.x0)
            out.back().second = std::max<int64_t>(out.back().second, s.x1);
        else
            out.emplace_back(s.x0, s.x1);
    }
    return out;
}

// The pixels of a line that lie in exactly one (odd) or in both (!odd) of
// two lines, as spans with data 0.
Line Combine(const Line &a, const Line &b, bool exclusive)
{
    // Sweeps over the ends of the intervals, with depth counting how many of the two lines cover
    // the current pixel. For [0, 9] and [5, 14] the depth is 1 from 0, 2 from 5, 1 from 10 and 0
    // from 15. The exclusive result is [0, 4] and [10, 14], the other one [5, 9].
    std::vector<std::pair<int64_t, int>> edges;
    for (const auto &[lo, hi] : Intervals(a)) {
        edges.emplace_back(lo, 1);
        edges.emplace_back(hi + 1, -1);
    }
    for (const auto &[lo, hi] : Intervals(b)) {
        edges.emplace_back(lo, 1);
        edges.emplace_back(hi + 1, -1);
    }
    std::sort(edges.begin(), edges.end());
    Line out;
    int depth = 0;
    int64_t start = 0;
    for (size_t i = 0; i < edges.size();) {
        const int64_t at = edges[i].first;
        const bool before = exclusive ? depth == 1 : depth == 2;
        // Edges at one position are applied together before the depth is judged. Otherwise [0, 4]
        // in one line and [5, 9] in the other would break the exclusive result at 5 instead of
        // giving [0, 9].
        while (i < edges.size() && edges[i].first == at)
            depth += edges[i++].second;
        const bool after = exclusive ? depth == 1 : depth == 2;
        if (!before && after)
            start = at;
        else if (before && !after && at - 1 >= start)
            out.push_back({static_cast<LtInt32>(start), static_cast<LtInt32>(at - 1), 0});
    }
    return out;
}

// The first span sets the box and later ones only stretch it. Insert replaces pixels but removes
// none, so the box stays exact without ever shrinking.
void Widen(RlScreenBufferRegion *r, LtInt32 y, LtInt32 x0, LtInt32 x1)
{
    if (!r->nonEmpty) {
        r->minX = x0;
        r->maxX = x1;
        r->minY = r->maxY = y;
        r->nonEmpty = true;
        return;
    }
    r->minX = std::min(r->minX, x0);
    r->maxX = std::max(r->maxX, x1);
    r->minY = std::min(r->minY, y);
    r->maxY = std::max(r->maxY, y);
}

LtStatus Add(RlScreenBufferRegion *r, LtInt32 y, LtInt32 x0, LtInt32 x1, LtInt32 data)
{
    Order(x0, x1);
    try {
        Insert(r->lines[y], {x0, x1, data});
    } catch (const std::bad_alloc &) {
        return kRlSbNoMemory;
    }
    // Widened after the insertion has succeeded, so the box does not claim a span that was never
    // stored.
    Widen(r, y, x0, x1);
    return 0;
}

// Replaces the contents of region by those of built.
void Take(RlScreenBufferRegion *region, RlScreenBufferRegion &built)
{
    // Swapping cannot fail, and the old lines are freed with built. The access slots of region are
    // left as they are.
    region->lines.swap(built.lines);
    region->minX = built.minX;
    region->maxX = built.maxX;
    region->minY = built.minY;
    region->maxY = built.maxY;
    region->nonEmpty = built.nonEmpty;
}

} // namespace

LtScreenBufferRegion LiScreenBufferRegionCreate(void)
{
    return new (std::nothrow) RlScreenBufferRegion;
}

LtStatus LiScreenBufferRegionDestroy(LtScreenBufferRegion region)
{
    if (!region)
        return kRlSbRefused;
    delete region;
    return 0;
}

// data is the offset of the leftmost pixel. Ends given in reverse are swapped, but data is not
// adjusted for that.
LtStatus LiScreenBufferRegionAddSpan(LtScreenBufferRegion region, LtInt32 y, LtInt32 x0, LtInt32 x1,
                                     LtInt32 data)
{
    if (!region)
        return kRlSbRefused;
    return Add(region, y, x0, x1, data);
}

// Spans that touch are not joined for this test, so 0 can also mean that the pixels are spread
// over two stored spans.
LtNat32 LiScreenBufferRegionContainsSpan(LtScreenBufferRegion region, LtInt32 y, LtInt32 x0, LtInt32 x1)
{
    return region && Find(region, y, x0, x1, nullptr, nullptr) == kWhole ? 1 : 0;
}

LtNat32 LiScreenBufferRegionContainsPixel(LtScreenBufferRegion region, LtInt32 x, LtInt32 y)
{
    return region && Find(region, y, x, x, nullptr, nullptr) == kWhole ? 1 : 0;
}

// A request that only partly meets a span is accepted too. Callers that need it covered ask
// ContainsSpan first, as the plane's SetSpan does. When nothing is found, 2 is returned and data
// is left alone.
LtStatus LiScreenBufferRegionGetSpanData(LtScreenBufferRegion region, LtInt32 y, LtInt32 x0, LtInt32 x1,
                                         LtInt32 *data)
{
    if (!region || !data)
        return kRlSbRefused;
    LtInt32 offset = 0;
    if (Find(region, y, x0, x1, nullptr, &offset) == kNone)
        return 2;
    *data = offset;
    return 0;
}

// Gives the stored span around the pixel, not the full run of touching spans: with [0, 4] and [5,
// 9], pixel 2 yields 0 and 4.
LtStatus LiScreenBufferRegionGetSpanByPixel(LtScreenBufferRegion region, LtInt32 x, LtInt32 y, LtInt32 *x0,
                                            LtInt32 *x1)
{
    if (!region || !x0 || !x1)
        return kRlSbRefused;
    const RlSbSpan *span = nullptr;
    if (Find(region, y, x, x, &span, nullptr) == kNone)
        return 2;
    *x0 = span->x0;
    *x1 = span->x1;
    return 0;
}

LtStatus LiScreenBufferRegionEnquire(LtScreenBufferRegion region, LtNat32 code, LtData *value)
{
    if (!region || !value)
        return kRlSbRefused;
    switch (code) {
    case LI_SCREEN_BUFFER_REGION_BOUNDS: {
        RlScreenBufferState *s = RlScreenBufferStateGet();
        if (!s)
            return kRlSbRefused;
        // The four bounds sit in the module state, so the next bounds enquiry, for whichever
        // region, overwrites them. Negative values are stored as their unsigned bit patterns and
        // must be read back as signed.
        s->regionBounds[0] = static_cast<LtNat32>(region->minX);
        s->regionBounds[1] = static_cast<LtNat32>(region->maxX);
        s->regionBounds[2] = static_cast<LtNat32>(region->minY);
        s->regionBounds[3] = static_cast<LtNat32>(region->maxY);
        value->type = kRlSbNat32Ptr;
        value->value.ptr = s->regionBounds;
        return 0;
    }
    case LI_SCREEN_BUFFER_REGION_KIND:
        *value = RlDataNat32(0x450002, LtTypeEnum);
        return 0;
    case LI_SCREEN_BUFFER_REGION_PIXELS: {
        // Without a current buffer every pixel of the region counts.
        const RlScreenBuffer *b = LiScreenBufferGet();
        const int64_t x0 = b ? b->sub[0] : INT64_MIN, x1 = b ? b->sub[1] : INT64_MAX;
        const int64_t y0 = b ? b->sub[2] : INT64_MIN, y1 = b ? b->sub[3] : INT64_MAX;
        uint64_t count = 0;
        for (const auto &[y, line] : region->lines) {
            if (y < y0 || y > y1)
                continue;
            for (const RlSbSpan &s : line) {
                // Clipped to the sub-image of the current buffer: a span [0, 9] against columns 5
                // to 20 counts 5 pixels. The sum is kept in 64 bits and capped at the largest
                // 32-bit value when returned.
                const int64_t lo = std::max<int64_t>(x0, s.x0), hi = std::min<int64_t>(x1, s.x1);
                if (lo <= hi)
                    count += static_cast<uint64_t>(hi - lo + 1);
            }
        }
        *value = RlDataNat32(count > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<LtNat32>(count));
        return 0;
    }
    default:
        return kRlSbRefused;
    }
}

// Reserves one of ten walks over the region. State 0 is a free slot, 2 a walk not yet started, 1
// one under way and 3 one that has ended. Slots are handed out from 1, which leaves 0 to say that
// none was free.
LtStatus LiScreenBufferRegionAccessBegin(LtScreenBufferRegion region, LtNat32 *slot)
{
    if (!region || !slot)
        return kRlSbRefused;
    for (LtNat32 i = 0; i < 10; ++i) {
        if (region->slots[i].state == 0) {
            region->slots[i] = {2, 0, 0};
            *slot = i + 1;
            return 0;
        }
    }
    *slot = 0;
    return 2;
}

LtStatus LiScreenBufferRegionSpanAccessNext(LtScreenBufferRegion region, LtNat32 slot, LtInt32 *y,
                                            LtInt32 *x0, LtInt32 *x1, LtInt32 *data, LtNat32 *more)
{
    if (!region || slot < 1 || slot > 10 || !y || !x0 || !x1 || !data || !more)
        return kRlSbRefused;
    RlScreenBufferRegion::Slot &s = region->slots[slot - 1];
    if (s.state == 0)
        return kRlSbRefused;
    const RlScreenBuffer *b = LiScreenBufferGet();
    auto line = region->lines.end();
    size_t index = 0;
    // The position is kept as a row and an index, not as an iterator, and is looked up afresh on
    // each call. If the row has gone in the meantime, the walk ends.
    if (s.state == 2) {
        line = region->lines.begin();
    } else if (s.state == 1) {
        line = region->lines.find(s.row);
        index = s.index + 1;
    }
    s.state = s.state == 3 ? 3 : 1;
    for (; s.state == 1 && line != region->lines.end(); ++line, index = 0) {
        for (; index < line->second.size(); ++index) {
            const RlSbSpan &span = line->second[index];
            LtInt32 lo = span.x0, hi = span.x1;
            if (b) {
                // The sub-image limits are unsigned, so a negative row is sorted out before the
                // cast would turn it into a large number.
                if (line->first < 0 || static_cast<LtNat32>(line->first) < b->sub[2] ||
                    static_cast<LtNat32>(line->first) > b->sub[3])
                    continue;
                const int64_t cl = std::max<int64_t>(lo, b->sub[0]), ch = std::min<int64_t>(hi, b->sub[1]);
                if (cl > ch)
                    continue;
                lo = static_cast<LtInt32>(cl);
                hi = static_cast<LtInt32>(ch);
            }
            *y = line->first;
            *x0 = lo;
            *x1 = hi;
            *data = span.data;
            *more = LI_SCREEN_BUFFER_MORE;
            s.row = line->first;
            s.index = index;
            return 0;
        }
    }
    s.state = 3;
    *more = LI_SCREEN_BUFFER_NO_MORE;
    return 0;
}

LtStatus LiScreenBufferRegionAccessEnd(LtScreenBufferRegion region, LtNat32 slot)
{
    if (!region || slot < 1 || slot > 10)
        return kRlSbRefused;
    region->slots[slot - 1] = {};
    return 0;
}

// The walks in progress on the source are not carried over; the copy starts with its own slots.
LtScreenBufferRegion LiScreenBufferRegionCopy(LtScreenBufferRegion region)
{
    if (!region)
        return nullptr;
    auto *copy = new (std::nothrow) RlScreenBufferRegion;
    if (!copy)
        return nullptr;
    try {
        copy->lines = region->lines;
    } catch (const std::bad_alloc &) {
        delete copy;
        return nullptr;
    }
    copy->minX = region->minX;
    copy->maxX = region->maxX;
    copy->minY = region->minY;
    copy->maxY = region->maxY;
    copy->nonEmpty = region->nonEmpty;
    return copy;
}

LtStatus LiScreenBufferRegionUnion(LtScreenBufferRegion region, LtScreenBufferRegion other)
{
    if (!region || !other)
        return kRlSbRefused;
    // Adding a region to itself would change the lines while the loop below runs over them.
    if (region == other)
        return 0;
    // Added spans carry data 0 and replace the pixels they cover, so region loses its plane
    // offsets there. On a failure, spans added so far remain.
    for (const auto &[y, line] : other->lines)
        for (const RlSbSpan &s : line)
            if (LtStatus status = Add(region, y, s.x0, s.x1, 0))
                return status;
    return 0;
}

namespace
{

LtStatus Build(LtScreenBufferRegion region, LtScreenBufferRegion other, bool exclusive)
{
    if (!region || !other)
        return kRlSbRefused;
    if (!region->nonEmpty && !other->nonEmpty)
        return 0;
    // The result is collected apart and taken over at the end, so region is unchanged when memory
    // runs out. Rows without a resulting span never reach built.
    RlScreenBufferRegion built;
    const Line empty;
    try {
        std::vector<LtInt32> rows;
        for (const auto &entry : region->lines)
            rows.push_back(entry.first);
        for (const auto &entry : other->lines)
            rows.push_back(entry.first);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        for (LtInt32 y : rows) {
            auto a = region->lines.find(y), b = other->lines.find(y);
            const Line &la = a == region->lines.end() ? empty : a->second;
            const Line &lb = b == other->lines.end() ? empty : b->second;
            for (const RlSbSpan &s : Combine(la, lb, exclusive))
                if (LtStatus status = Add(&built, y, s.x0, s.x1, 0))
                    return status;
        }
    } catch (const std::bad_alloc &) {
        return kRlSbNoMemory;
    }
    Take(region, built);
    return 0;
}

} // namespace

// Works both ways: what stays is in exactly one of the two regions, so pixels of other that region
// lacks are added. The spans have data 0. A region set against itself becomes empty.
LtStatus LiScreenBufferRegionDifference(LtScreenBufferRegion region, LtScreenBufferRegion other)
{
    if (region && region == other) {
        RlScreenBufferRegion none;
        Take(region, none);
        return 0;
    }
    return Build(region, other, true);
}

// Surviving spans have data 0, except when a region meets itself: then nothing is touched and the
// offsets remain.
LtStatus LiScreenBufferRegionIntersection(LtScreenBufferRegion region, LtScreenBufferRegion other)
{
    if (region && region == other)
        return 0;
    return Build(region, other, false);
}
