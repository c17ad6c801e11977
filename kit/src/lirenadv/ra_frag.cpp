// Fragment lists: gathering, ordering, merging, trimming, compositing and
// resolving one pixel.
#include "ra_frag.h"

#include "limemman.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Turns the surfaces that cover one pixel into a colour. Fragments are added to an array of
// borrowed pointers, sorted nearest first, merged and trimmed, and then RlFragmentPixelResolve
// walks them. Merging and trimming rely on the sorted order, and the sort, merge and trim steps
// rebuild the next chain because compositing follows that chain and not the array.
// RlFragmentComposite recurses over sample masks, splitting the pixel into samples a fragment
// covers and samples it misses, and shades a fragment through the context's callbacks when it
// first reaches it in that pixel.
constexpr LtStatus kNoMemory = 0x20000006;
// A fragment whose opacity reaches this hides what lies behind it.
constexpr double kOpaqueOpacity = 0.99;
// Planes whose normals' cosine reaches this (or its negative) are taken
// as one plane when their constants agree to a relative 1e-6.
constexpr double kCoplanarCosine = 0.99, kCoplanarTolerance = 1e-6;
// Covered areas below this count as nothing.
constexpr double kNoCoverage = 1e-5;
// Used as the background's depth range; a fragment no deeper than this is therefore never taken to
// be crossed by the background.
constexpr int64_t kFarthestDepth = 0x7FFFFFFF;

// Null selects LiReallocate. The array is released with LiDeallocate either way, so a replacement
// must return blocks which that routine can free.
RlReallocateFunc gReallocate = nullptr;

// The channel that lets most light through decides the opacity: a transparency of (0.2, 0.9, 0.1)
// counts as 0.9, so a fragment is opaque only when all three channels block.
double Largest(const double *c)
{
    return std::max({c[0], c[1], c[2]});
}

double Dot3(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// X over B, per channel: C_X + T_X * C_B, plus (1 - alpha_X) C_B when
// alpha_X < 1.
void Over(const double *colour, const double *transparency, double alpha, const double *behind, double *out)
{
    // Example: colour 0.2, transparency 0.5, alpha 0.8 and 0.4 behind give 0.2 + 0.2 + 0.08 =
    // 0.48. out must not be the same array as behind, which is read again after out is written.
    for (int i = 0; i < 3; ++i) {
        out[i] = colour[i] + transparency[i] * behind[i];
        if (alpha < 1.0)
            out[i] += (1.0 - alpha) * behind[i];
    }
}

void Scale(double *colour, double factor)
{
    for (int i = 0; i < 3; ++i)
        colour[i] *= factor;
}

bool Coplanar(const RlFragment *k, const RlFragment *f)
{
    // The dot product is a cosine only if both normals have unit length.
    const double cosine = Dot3(k->plane, f->plane);
    const double dk = k->plane[3], df = f->plane[3];
    // The added 1.0 keeps a tolerance of at least 1e-6 for planes through or near the origin,
    // where both constants are almost zero.
    const double tolerance = (std::fabs(dk) + std::fabs(df) + 1.0) * kCoplanarTolerance;
    if (cosine >= kCoplanarCosine)
        return std::fabs(dk - df) < tolerance;
    // Opposed normals describe the same plane with constants of opposite sign, so the sum is
    // tested: 5 and -5 agree.
    if (cosine <= -kCoplanarCosine)
        return std::fabs(dk + df) < tolerance;
    return false;
}

void Shade(RlFragmentContext *context, RlFragment *fragment, LtNat32 depth)
{
    const bool background = fragment->flags & kRlFragmentBackground;
    RlFragmentShadeFunc shade = background ? context->shadeBackground : context->shade;
    // The background does not become current, so the fragment callbacks do not see it as the
    // fragment being shaded.
    if (!background)
        context->current = fragment;
    if (shade) {
        shade(context, fragment, depth);
    } else {
        // Without a shading callback the fragment is black and transmits nothing, leaving its
        // opacity equal to its alpha.
        std::memset(fragment->colour, 0, sizeof fragment->colour);
        std::memset(fragment->transparency, 0, sizeof fragment->transparency);
    }
    // Compositing may reach one fragment along several mask branches; this flag stops it from
    // being shaded again.
    fragment->flags |= kRlFragmentShaded;
}

// The layers compositing may descend: the smaller of the two ray kinds'
// maximum depths, and never beyond the fixed limit.
LtNat32 DepthLimit(const RlFragmentContext *context)
{
    return std::min({context->rays[kRlRayAll].maximumDepth, context->rays[kRlRayTransparency].maximumDepth,
                     kRlCompositeLayerLimit});
}

void Ambient(RlFragmentContext *context, LtNat32 depth, double weight, double *colour)
{
    // Zeroed first, so the result is black when no ambient callback is set.
    colour[0] = colour[1] = colour[2] = 0.0;
    if (context->ambient)
        context->ambient(kRlRayTransparency, static_cast<LtInt32>(depth), weight, colour);
}

} // namespace

void RlFragmentBackgroundReset(RlFragment *background)
{
    // Everything not set below becomes zero, including the next link and the primitive.
    std::memset(background, 0, sizeof *background);
    background->flags = kRlFragmentOpaque | kRlFragmentBackground;
    background->mask = kRlFullMask;
    background->area = 1.0;
    background->least = background->greatest = kFarthestDepth;
    background->lastLeast = background->lastGreatest = kFarthestDepth;
    background->sampleX = background->sampleY = 0.5;
    background->alpha = 0.0;
}

// Touches the ray limits, layer weight, merge threshold and background; the array and the
// callbacks keep their values.
void RlFragmentContextReset(RlFragmentContext *context)
{
    for (RlRayKind &kind : context->rays)
        kind = {10, 0, 0.05};
    context->layerWeight = 1.0;
    context->mergeThreshold = 0.99;
    RlFragmentBackgroundReset(&context->background);
}

void RlFragmentArraySetReallocator(RlReallocateFunc reallocate)
{
    gReallocate = reallocate;
}

// Overwrites entries without releasing them, so use it on a new or freed array.
LtStatus RlFragmentArrayCreate(RlFragmentArray *array)
{
    RlReallocateFunc reallocate = gReallocate ? gReallocate : LiReallocate;
    array->count = 0;
    array->head = nullptr;
    array->lost = 0;
    array->entries =
        static_cast<RlFragment **>(reallocate(nullptr, sizeof(RlFragment *) * kRlFragmentArrayStep));
    // On failure the capacity is 0, which makes the next RlFragmentAdd try to allocate again.
    array->capacity = array->entries ? kRlFragmentArrayStep : 0;
    return array->entries ? 0 : kNoMemory;
}

// Releases the pointer block alone; the fragments belong to the caller.
void RlFragmentArrayFree(RlFragmentArray *array)
{
    LiDeallocate(array->entries);
    array->entries = nullptr;
    array->capacity = array->count = 0;
    array->head = nullptr;
}

// Keeps the block for the next pixel, and leaves the lost status standing.
void RlFragmentArrayEmpty(RlFragmentArray *array)
{
    array->count = 0;
    array->head = nullptr;
}

LtStatus RlFragmentAdd(RlFragmentArray *array, RlFragment *fragment)
{
    if (array->count >= array->capacity) {
        RlReallocateFunc reallocate = gReallocate ? gReallocate : LiReallocate;
        // The limit is tested before asking for memory, and growth beyond it is treated like a
        // failed allocation.
        void *grown =
            array->capacity + kRlFragmentArrayStep > kRlFragmentPixelLimit
                ? nullptr
                : reallocate(array->entries, sizeof(RlFragment *) * (array->capacity + kRlFragmentArrayStep));
        // The old block and its entries stay valid; the new fragment is dropped, and lost
        // remembers this until the array is created again.
        if (!grown) {
            array->lost = kNoMemory;
            return kNoMemory;
        }
        array->entries = static_cast<RlFragment **>(grown);
        array->capacity += kRlFragmentArrayStep;
    }
    if (array->count == 0)
        array->head = fragment;
    array->entries[array->count++] = fragment;
    // Adding does not chain the entries. A sort or link must follow, or a walk from head would end
    // at the first fragment.
    fragment->next = nullptr;
    // A null ends the entries when there is room for it. A full block has none, so loops must go
    // by count.
    if (array->count < array->capacity)
        array->entries[array->count] = nullptr;
    return 0;
}

// Nearest start first, then nearest end, then handle key, so that surfaces at equal depth keep a
// repeatable order.
int RlFragmentCompare(const RlFragment *a, const RlFragment *b)
{
    if (a->least != b->least)
        return a->least < b->least ? -1 : 1;
    if (a->greatest != b->greatest)
        return a->greatest < b->greatest ? -1 : 1;
    if (a->handleKey != b->handleKey)
        return a->handleKey < b->handleKey ? -1 : 1;
    return 0;
}

void RlFragmentListSort(RlFragmentArray *array)
{
    // The stable sort keeps fragments that compare equal in the order they were added.
    if (array->count > 1)
        std::stable_sort(
            array->entries, array->entries + array->count,
            [](const RlFragment *a, const RlFragment *b) { return RlFragmentCompare(a, b) < 0; });
    RlFragmentListLink(array);
}

void RlFragmentListLink(RlFragmentArray *array)
{
    array->head = array->count ? array->entries[0] : nullptr;
    for (LtInt32 i = 0; i < array->count; ++i)
        array->entries[i]->next = i + 1 < array->count ? array->entries[i + 1] : nullptr;
    if (array->count < array->capacity)
        array->entries[array->count] = nullptr;
}

// Compares an entry just with the last one kept, so the list must already be sorted. With
// normalMerging off, overlaps of coplanar fragments are still settled.
void RlFragmentListMerge(RlFragmentContext *context, bool normalMerging)
{
    RlFragmentArray *array = &context->array;
    if (array->count < 2) {
        RlFragmentListLink(array);
        return;
    }
    // Entries below kept are the finished list. It never runs ahead of i, so compacting in place
    // overwrites no unread entry.
    LtInt32 kept = 1;
    for (LtInt32 i = 1; i < array->count; ++i) {
        RlFragment *k = array->entries[kept - 1], *f = array->entries[i];
        // Merging needs the same primitive, both flags, overlapping depth ranges and similar
        // normals. Ranges that merely touch, such as 100 to 120 and 120 to 130, do not merge here.
        if (normalMerging && k->primitive == f->primitive && (k->flags & kRlFragmentMerges) &&
            (f->flags & kRlFragmentMerges) && f->least < k->greatest &&
            Dot3(k->plane, f->plane) >= context->mergeThreshold) {
            // One surface: the larger absorbs the smaller (the kept one on
            // ties) and takes the other's place in the order.
            RlFragment *winner = f->area > k->area ? f : k, *loser = winner == k ? f : k;
            // The area is recounted from the joined mask, not added, because the two may share
            // samples: 0b0011 and 0b0110 join to three samples, not four.
            winner->mask |= loser->mask;
            winner->area = RlCoverageArea(winner->mask);
            // The widened range is what the next entry is compared with, so a run of fragments can
            // fold into one.
            winner->least = std::min(winner->least, loser->least);
            winner->greatest = std::max(winner->greatest, loser->greatest);
            array->entries[kept - 1] = winner;
            continue;
        }
        if ((k->mask & f->mask) && Coplanar(k, f)) {
            // Shared samples belong to the lower handle key.
            const LtNat32 shared = k->mask & f->mask;
            // Equal keys make the kept fragment the loser. Example: k with key 7 and mask 0b0111
            // against f with key 9 and mask 0b0110 leaves f empty, and f is dropped.
            RlFragment *loser = k->handleKey < f->handleKey ? f : k;
            loser->mask &= ~shared;
            loser->area = RlCoverageArea(loser->mask);
            if (loser == f && !f->mask)
                continue;
            if (loser == k && !k->mask) {
                // The newcomer takes the emptied slot, and kept stays put because the number of
                // survivors has not changed.
                array->entries[kept - 1] = f;
                continue;
            }
        }
        array->entries[kept++] = f;
    }
    array->count = kept;
    RlFragmentListLink(array);
}

// Drops what an opaque, fully covering fragment hides. Checking only the following entry is enough
// since later ones start no nearer in a sorted list.
void RlFragmentListTrimEdgePixel(RlFragmentArray *array)
{
    for (LtInt32 i = 0; i + 1 < array->count; ++i) {
        const RlFragment *f = array->entries[i];
        // Touching ranges qualify: with a greatest depth of 120 a next fragment starting at 120 is
        // cut off, while one starting at 119 keeps the list going.
        if ((f->flags & kRlFragmentOpaque) && f->mask == kRlFullMask &&
            f->greatest <= array->entries[i + 1]->least) {
            array->count = i + 1;
            break;
        }
    }
    RlFragmentListLink(array);
}

// Resolves the samples in mask, with fragment in front and next as the rest of the list; area is
// the part of them that fragment covers. The returned colour is in general a mean over the
// returned coverage, so callers multiply by coverage to get the contribution. depth counts layers
// passed through, and weight is the share of the final colour still at stake.
RlCompositeResult RlFragmentComposite(RlFragmentContext *context, RlFragment *fragment, RlFragment *next,
                                      LtNat32 mask, double area, LtNat32 depth, double weight)
{
    RlFragment *f = fragment, *n = next;
    RlCompositeResult result{};
    if (!(f->flags & kRlFragmentShaded))
        Shade(context, f, depth);
    // With t = 0.25, alpha 0.8 and weight 1, the opacity is 0.6 and the weight behind 0.2 + 0.2 =
    // 0.4.
    const double t = Largest(f->transparency);
    const double opacity = (1.0 - t) * f->alpha;
    const bool opaque = opacity >= kOpaqueOpacity;
    const double behindWeight = (t * f->alpha + 1.0 - f->alpha) * weight;

    // Ends the recursion on long lists. Ambient light stands for the whole remainder, and the
    // samples this fragment misses are counted as covered.
    if (depth >= DepthLimit(context)) {
        Ambient(context, depth, behindWeight, result.colour);
        result.alpha = opacity * area;
        result.coverage = area + RlCoverageArea(mask & ~f->mask);
        return result;
    }
    // Too little shows through to be worth another layer: at weight 1 and a limit of 0.05, an
    // opacity of 0.96 leaves 0.04. Opaque fragments are excluded because the samples they miss
    // must still be composited.
    if (behindWeight <= context->rays[kRlRayTransparency].minimumContribution && !opaque) {
        double ambient[3];
        Ambient(context, depth, behindWeight, ambient);
        Over(f->colour, f->transparency, f->alpha, ambient, result.colour);
        result.alpha = opacity * area;
        result.coverage = area + RlCoverageArea(mask & ~f->mask);
        return result;
    }
    // Nothing follows, so samples the fragment misses stay out of the coverage.
    if (!n) {
        std::copy(f->colour, f->colour + 3, result.colour);
        result.coverage = area;
        result.alpha = opacity * area;
        return result;
    }

    // Example: mask 0b1111 against a fragment mask of 0b0011 gives in 0b0011 and out 0b1100. An
    // unprepared fragment claims no samples and passes the whole mask on.
    const LtNat32 in = f->unprepared ? 0 : mask & f->mask;
    const LtNat32 out = f->unprepared ? mask : mask & ~f->mask;
    const double outArea = RlCoverageArea(out);
    double outColour[3] = {0.0, 0.0, 0.0}, outCoverage = 0.0, outAlpha = 0.0;
    // These samples bypass the fragment, so depth and weight go on unchanged.
    if (out) {
        const RlCompositeResult o =
            RlFragmentComposite(context, n, n->next, out, RlCoverageArea(out & n->mask), depth, weight);
        std::copy(o.colour, o.colour + 3, outColour);
        // Spreads the mean over the whole of out, matching the multiplication by outArea at the
        // end. A coverage of 0.25 in an area of 0.5 halves the colour.
        Scale(outColour, o.coverage / outArea);
        outCoverage = o.coverage;
        outAlpha = o.alpha;
    }

    double inColour[3];
    double inCoverage = 0.0, inAlpha = 0.0;
    if (in) {
        const LtNat32 layer = depth + 1;
        // Published for the callbacks that shade deeper layers. This has to follow the call for
        // out, whose own recursion writes the same fields.
        context->rays[kRlRayAll].currentDepth = layer;
        context->rays[kRlRayTransparency].currentDepth = layer;
        context->layerWeight = weight;
        // Sorting goes by the nearest depth first, so a next fragment may start behind this one
        // and still end before it does.
        if (n->least < f->least || n->greatest < f->greatest) {
            // The next fragment reaches in front: samples only this one
            // covers, and samples both cover, apart.
            const LtNat32 alone = in & ~n->mask, both = in & n->mask;
            const double f_ = RlCoverageArea(alone), j = RlCoverageArea(both);
            double aloneColour[3] = {0.0, 0.0, 0.0}, aloneAlpha = 0.0;
            if (!alone || opaque) {
                std::copy(f->colour, f->colour + 3, aloneColour);
                aloneAlpha = f_ * opacity;
            } else {
                // The next fragment covers none of these samples, hence area 0.0; the call passes
                // through to what lies beyond it.
                const RlCompositeResult b =
                    RlFragmentComposite(context, n, n->next, alone, 0.0, layer, behindWeight);
                double over[3];
                Over(f->colour, f->transparency, f->alpha, b.colour, over);
                // Over adds C_F once; only what lies behind is scaled.
                for (int i = 0; i < 3; ++i)
                    aloneColour[i] = f->colour[i] + (over[i] - f->colour[i]) * b.coverage / f_;
                // What lies behind adds its alpha only through the share this fragment leaves
                // open.
                aloneAlpha = f_ * opacity + (1.0 - opacity) * b.alpha;
            }
            double bothColour[3] = {0.0, 0.0, 0.0}, bothAlpha = 0.0;
            if (both) {
                // Two pieces of one primitive count as a single layer: this fragment is composited
                // over what follows, and the next one is skipped for the shared samples.
                if (f->primitive == n->primitive) {
                    const RlCompositeResult s =
                        RlFragmentComposite(context, f, n->next, both, j, layer, weight);
                    std::copy(s.colour, s.colour + 3, bothColour);
                    Scale(bothColour, s.coverage / j);
                    bothAlpha = s.alpha + (j - s.alpha) * opacity;
                } else {
                    // Two orders are worked out, this fragment over x and the next over y, and
                    // then blended. The call for x must come first, because it shades the next
                    // fragment, whose colour and transparency are read below.
                    RlCompositeResult x = RlFragmentComposite(context, n, n->next, both, j, layer, weight);
                    RlCompositeResult y = RlFragmentComposite(context, f, n->next, both, j, layer, weight);
                    Scale(x.colour, x.coverage / j);
                    Scale(y.colour, y.coverage / j);
                    double o1[3], o2[3];
                    Over(f->colour, f->transparency, f->alpha, x.colour, o1);
                    Over(n->colour, n->transparency, n->alpha, y.colour, o2);
                    const double spread = static_cast<double>(n->greatest - n->least) +
                                          static_cast<double>(f->greatest - f->least);
                    // The share of the samples where this fragment is in
                    // front; even halves for two flat ranges at one depth.
                    double r = spread > 0.0 ? static_cast<double>(n->greatest - f->least) / spread : 0.5;
                    // Ranges of 100 to 200 here and 80 to 140 for the next give (140 - 100) / 160
                    // = 0.25 for this fragment. A next range wholly in front gives a negative
                    // share and one wholly behind a share above 1, so both are clamped.
                    r = std::clamp(r, 0.0, 1.0);
                    const double nextOpacity = (1.0 - Largest(n->transparency)) * n->alpha;
                    for (int i = 0; i < 3; ++i)
                        bothColour[i] = r * o1[i] + (1.0 - r) * o2[i];
                    bothAlpha = r * (x.alpha + (j - x.alpha) * opacity) +
                                (1.0 - r) * (y.alpha + (j - y.alpha) * nextOpacity);
                }
            }
            inCoverage = j + f_;
            // Averages the two groups by their areas, with 0 guarding the division when neither
            // has any.
            for (int i = 0; i < 3; ++i)
                inColour[i] = inCoverage > 0.0 ? (j * bothColour[i] + f_ * aloneColour[i]) / inCoverage : 0.0;
            inAlpha = bothAlpha + aloneAlpha;
        } else if (opaque) {
            // Nothing behind can matter for these samples, so the recursion stops here.
            std::copy(f->colour, f->colour + 3, inColour);
            inCoverage = area;
            inAlpha = opacity * area;
        } else {
            const double inArea = RlCoverageArea(in);
            const RlCompositeResult b = RlFragmentComposite(
                context, n, n->next, in, RlCoverageArea(in & n->mask), layer, behindWeight);
            double over[3];
            Over(f->colour, f->transparency, f->alpha, b.colour, over);
            // Only the light from behind is scaled by how much of the area it covers. With colour
            // 0.2, over 0.5 and half the area covered, the result is 0.2 + 0.3 * 0.5 = 0.35.
            for (int i = 0; i < 3; ++i)
                inColour[i] = f->colour[i] + (over[i] - f->colour[i]) * b.coverage / inArea;
            inCoverage = b.coverage;
            // Area 0.5, alpha behind 0.2 and opacity 0.6 give 0.2 + 0.3 * 0.6 = 0.38.
            inAlpha = b.alpha + (area - b.alpha) * opacity;
        }
    } else {
        std::copy(f->colour, f->colour + 3, inColour);
    }

    result.coverage = inCoverage + outCoverage;
    result.alpha = inAlpha + outAlpha;
    // Returns before the division below could blow up a tiny coverage; the colour is still zero
    // from initialisation.
    if (result.coverage < kNoCoverage) {
        result.coverage = 0.0;
        return result;
    }
    for (int i = 0; i < 3; ++i) {
        result.colour[i] = inColour[i] * area + outColour[i] * outArea;
        // Turns the area-weighted sum into a mean over the covered part. At full coverage the two
        // are the same.
        if (result.coverage < 1.0)
            result.colour[i] /= result.coverage;
    }
    return result;
}

void *RlFragmentCurrentPrimitive(const RlFragmentContext *context)
{
    return context->fullPass && context->current ? context->current->primitive : nullptr;
}

double RlFragmentCurrentCoverage(const RlFragmentContext *context)
{
    return context->fullPass && context->current ? RlCoverageArea(context->current->mask) : 0.0;
}

// The status is 0 even when no fragment is current, in which case runs is not written.
LtStatus RlFragmentCurrentSampleRuns(const RlFragmentContext *context, double *runs)
{
    if (context->fullPass && context->current)
        RlCoverageSampleRuns(context->current->mask, runs);
    return 0;
}

// Expects the list to be linked already. It returns the buffer position that the writer hands
// back, or the one it was given when there is no writer.
void *RlFragmentPixelResolve(RlFragmentContext *context, LtInt32 column, bool edgePixel, void *buffer)
{
    RlFragmentArray *array = &context->array;
    // Fragments marked as having their own sample skip the prepare step. The shaded flag is
    // cleared on all of them, so colours from an earlier pixel are not reused.
    for (RlFragment *f = array->head; f; f = f->next) {
        if (!(f->flags & kRlFragmentOwnSample) && context->prepare)
            context->prepare(context, f, column);
        f->flags &= ~kRlFragmentShaded;
    }
    RlFragment *background = &context->background;
    RlFragment *last = nullptr;
    if (context->backgroundInUse) {
        background->flags = (background->flags | kRlFragmentBackground) & ~kRlFragmentShaded;
        background->next = nullptr;
        // Finds the tail so that the background can be chained behind it; last stays null for an
        // empty list.
        for (last = array->head; last && last->next; last = last->next) {
        }
        if (last)
            last->next = background;
    } else {
        background->flags |= kRlFragmentShaded;
        std::memset(background->colour, 0, sizeof background->colour);
        // With neither fragments nor background nothing is composited, so the alpha has to be
        // cleared here.
        if (context->pixelAlpha)
            *context->pixelAlpha = 0.0;
    }
    // An empty list still shows the background when that is in use.
    RlFragment *head = array->head ? array->head : (context->backgroundInUse ? background : nullptr);

    context->layerWeight = 1.0;
    double colour[3] = {0.0, 0.0, 0.0};
    if (head) {
        // An inner pixel counts its first fragment as covering everything, while an edge pixel
        // uses the area measured from the samples.
        const RlCompositeResult r =
            RlFragmentComposite(context, head, head->next, kRlFullMask, edgePixel ? head->area : 1.0, 0, 1.0);
        std::copy(r.colour, r.colour + 3, colour);
        if (context->pixelAlpha)
            *context->pixelAlpha = r.alpha;
        // Turns the mean back into the pixel's real contribution, so a partly covered edge pixel
        // is dimmed accordingly.
        if (edgePixel)
            Scale(colour, r.coverage);
    }
    if (context->writer)
        buffer = context->writer(buffer, colour);
    // The background belongs to the context and was chained only for this pixel; the caller's list
    // gets its old end back.
    if (last)
        last->next = nullptr;
    // Stepped after shading, since FragmentPixelPolygon reads the column while this pixel is
    // composited.
    if (context->pixelColumn)
        ++*context->pixelColumn;
    // Built up by repeated addition, so whoever owns the value must set it at the start of a line.
    if (context->pixelU)
        *context->pixelU += context->inverseWidth;
    return buffer;
}
