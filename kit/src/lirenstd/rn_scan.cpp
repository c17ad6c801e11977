// The scan-line engine: scan-line classes, and the image loop that renders
// the current primitive list into the current view one line at a time.
// Primitives are sorted by their first line, expanded and made into
// screen-space polygons on the line before their first row and released
// after their last, so memory grows with the lines in flight only. A band
// whose memory-pressure test answers non-zero ends early, frees everything
// it held and the rest of the image follows as a new band.
#include "ligeom.h"
#include "limemman.h"
#include "liview.h"
#include "rn_scan.h"
#include "sh_pipe.h"

#include <cstring>

// The shading module's services.
LI_EXPORT RlShaderGlobals *LiShaderGetGlobals(void);
LI_EXPORT LtStatus LiShadingInitialiseImage(LtInt32 method);
LI_EXPORT LtStatus LiShadingTerminateImage(LtInt32 ignored);
// The material and texture space of a primitive, reset before its
// polygons are shaded.
struct _LtMaterial;
struct _LtShader;
LI_EXPORT _LtMaterial *LiPrimitiveGetMaterial(_LtPrimitive *primitive);
LI_EXPORT _LtShader *LiPrimitiveGetTextureSpace(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiMaterialReset(_LtMaterial *material);
LI_EXPORT LtStatus LiShaderReset(_LtShader *shader);
// Projection and clipping of primitives by the view module.
LI_EXPORT LtNat32 LiPrimitiveProjectAndClip(_LtPrimitive *primitive);

namespace
{

// The single, unlocked state of the engine: current class, band, per-line lists and driver slots.
// Two renders therefore cannot overlap, and inBand is what refuses a nested one.
RlScanLineState g_state;

constexpr LtNat32 kModule = 12;
constexpr LtNat32 kClassFreeList = 0xC0003;
// Driver slots the engine fetches at update.
constexpr LtNat32 kImageBegin = 0x1A0003, kImageEnd = 0x1A0004, kScanBytes = 0x1A000F,
                  kScanDoubles = 0x1A0010, kScanRGBA = 0x1A0032, kImageType = 0x1A0020;
// The transform module's bounds-transform slot.
constexpr LtNat32 kBoundsTransform = 0xF0002;
// The geometry module's bit-field control set around the sorting, and
// the bits set in it.
constexpr LtNat32 kGeometryBits = 0x20009, kRenderBits = 0x82800;
// Expansion flags: for rendering, and for the members of polylines.
constexpr LtNat32 kExpandRender = 118, kExpandPolyline = 66;
// Primitive flags: a member the band may take over, an own transform.
constexpr LtNat32 kTakeOver = 0x400;
constexpr LtNat32 kMessageStopped = 1416;
// Contents of the prepared primitives: with vertex normals the 14 codes,
// without them the first 13.
constexpr LtNat32 kContents[14] = {262, 266, 267, 291, 271, 272, 514, 515, 516, 517, 518, 1025, 1027, 1030};

// The row is counted in the image, not in the band. The line is untyped because its pixel kind
// depends on the output format.
typedef LtStatus (*OutputFunc)(LtInt32 row, const void *line);

// T has to be the slot's real signature, since the cast accepts anything. An empty slot comes back
// as null, so callers test before calling.
template <typename T>
T Slot(LtNat32 code)
{
    return reinterpret_cast<T>(LiCallBackGet(code));
}

// The progress callback receives only a percentage, so the process number is taken from the shared
// state.
void DefaultProgress(double percent)
{
    LtData value = RlDataReal(percent, LtTypeDouble);
    LiProgress(RlRenderProgressCode(kModule, g_state.process, kRlRenderProgressFraction), &value);
}

// A ring is held by its last node, whose next is the first. With one element both are the same
// node.
RlGenericReference *First(RlGenericReference *ring)
{
    return ring ? ring->next : nullptr;
}

// Calls f for every element of a ring known by its last node.
template <typename F>
void ForEach(RlGenericReference *ring, F f)
{
    if (!ring)
        return;
    RlGenericReference *node = ring->next;
    for (;;) {
        // The successor and the end test are taken before f runs, so f may change what the node
        // refers to without breaking the walk.
        RlGenericReference *next = node->next;
        const bool last = node == ring;
        f(node->data);
        if (last)
            break;
        node = next;
    }
}

// On failure the old ring comes back unchanged and the flag is set. The flag is never cleared
// here, so one flag can collect the outcome of many appends, and the caller must start it at
// false.
RlGenericReference *Append(RlGenericReference *ring, void *data, bool *failed)
{
    RlGenericReference *node = LiGenericReferenceCreate(data);
    if (!node) {
        *failed = true;
        return ring;
    }
    return LiGenericReferenceAppend(ring, node);
}

// Output functions of the driver, one per pixel kind.
LtStatus ScanBytes(LtInt32 row, const void *line)
{
    // A driver without this slot counts as success: the line is rendered and dropped, and the loop
    // goes on. The two functions below do the same.
    return g_state.scanBytes ? g_state.scanBytes(row, static_cast<const unsigned char *>(line)) : 0;
}
LtStatus ScanDoubles(LtInt32 row, const void *line)
{
    return g_state.scanDoubles ? g_state.scanDoubles(row, static_cast<const double *>(line)) : 0;
}
LtStatus ScanRGBA(LtInt32 row, const void *line)
{
    return g_state.scanRGBA ? g_state.scanRGBA(row, static_cast<const double *>(line)) : 0;
}

// Sorts one primitive onto the waiting list of the line before its first
// row (recursively through polyline expansions).
LtStatus SortPrimitive(_LtPrimitive *primitive, bool *failed)
{
    RlScanLineState &s = g_state;
    const LtNat32 kind = LiPrimitiveGetFlags(primitive) & 0xF;
    // Primitives of kinds 5 and 6 are never put on a line themselves. Each member of their
    // expansion is sorted separately, by its own first row.
    if (kind == 5 || kind == 6) {
        RlGenericReference *members = reinterpret_cast<RlGenericReference *>(
            LiPrimitiveExpand(primitive, s.contentsWithoutNormals, kExpandPolyline));
        ForEach(members, [&](void *data) {
            auto *member = static_cast<_LtPrimitive *>(data);
            if (LiPrimitiveGetFlags(member) & kTakeOver) {
                // Members with this flag are also recorded in extraReferences, the list whose
                // primitives the band destroys at its end. The waiting and kept lists merely refer
                // to them.
                RlPrimitiveFlagsApply(member, kTakeOver, 0);
                s.extraReferences = Append(s.extraReferences, member, failed);
            }
            SortPrimitive(member, failed);
        });
        // No callback is passed because the members live on in the waiting lists; just the ring is
        // given up.
        LiGenericReferenceDestroy(members, nullptr);
        return 0;
    }
    // The box where the primitive stands: its own bounds carried through its
    // transform when it has one (the geometry module reads the transform
    // object behind the property's key).
    double bounds[6] = {0, 0, 0, 0, 0, 0};
    // A primitive without usable bounds is left out of the image quietly, and so is one whose
    // projected box is answered with 0. Neither counts as an error.
    if (RlPrimitiveGetWorldBounds(primitive, bounds) != 0)
        return 0;
    int32_t rectangle[4] = {0, 0, 0, 0};
    if (LiViewProjectBoundsToImage(bounds, rectangle) == 0)
        return 0;
    int32_t line = rectangle[2] - s.band.ymin - 1;
    if (line < 0)
        line = 0;
    // A line equal to the height is still a valid index, because the lists have height + 1
    // entries. The image loop never reaches that entry; ReleaseLines frees it.
    if (line > s.band.height)
        return 0;
    s.waiting[line] = Append(s.waiting[line], primitive, failed);
    return 0;
}

// Destroys a primitive the band took over from a polyline expansion.
void DestroyPrimitive(void *data)
{
    LiPrimitiveDestroy(static_cast<_LtPrimitive *>(data));
}

// Releases a primitive a band held: its retained data are contracted.
void Contract(void *data)
{
    LiPrimitiveContractRetained(static_cast<_LtPrimitive *>(data));
}

// Prepares the primitives waiting for line i; answers the line's status.
LtStatus PrepareLine(int32_t i)
{
    RlScanLineState &s = g_state;
    LtStatus result = 0;
    LtNat32 remembered = 0;
    RlGenericReference *waiting = s.waiting[i];
    // The list is detached before any work, so that ReleaseLines cannot meet the same nodes again.
    s.waiting[i] = nullptr;
    LtContents contents = s.current->vertexNormals ? s.contentsWithNormals : s.contentsWithoutNormals;
    bool stopLine = false;
    RlGenericReference *node = First(waiting);
    while (node) {
        // The successor is read now, and the last node yields null instead of wrapping round to
        // the first.
        RlGenericReference *next = node == waiting ? nullptr : node->next;
        auto *primitive = static_cast<_LtPrimitive *>(node->data);
        node = next;
        if (stopLine)
            continue;
        RlGenericReference *elements =
            reinterpret_cast<RlGenericReference *>(LiPrimitiveExpand(primitive, contents, kExpandRender));
        // Any bit in the status word, an interrupt included, gives this primitive up. The bits go
        // into the result, and a non-zero result ends the image loop in Band.
        if (s.frame.statusWord && *s.frame.statusWord) {
            result |= *s.frame.statusWord;
            LiGenericReferenceDestroy(elements, nullptr);
            LiPrimitiveContractRetained(primitive);
            continue;
        }
        // Rows are image rows, so -1 lies below every real one and the first polygon made replaces
        // it.
        int32_t lastLine = -1;
        bool made = false, pending = false, stopped = false;
        RlGenericReference *e = First(elements);
        while (e && !stopped) {
            RlGenericReference *enext = e == elements ? nullptr : e->next;
            auto *element = static_cast<_LtPrimitive *>(e->data);
            e = enext;
            const LtNat32 kind = LiPrimitiveGetFlags(element) & 0xF;
            // Elements of other kinds are passed over here and yield no polygons.
            if (kind != 1 && kind != 3)
                continue;
            const LtNat32 needed[3] = {LI_PROP_VERT_SCREEN, LI_PROP_POLY_VREFSCLIP, LI_PROP_POLY_PLANE};
            LtContents have = LiPrimitiveGetContents(element);
            // The union is compared with the present contents so that an element which already has
            // the three properties is not converted again. A null union leaves the element as it
            // is.
            LtContents want = LiContentsUnion(have, 3, needed);
            if (want && want != have)
                LiPrimitiveSetContents(element, want);
            // Must come before the polygons are read, since they are made from the screen and clip
            // data requested above.
            if (!LiPrimitiveProjectAndClip(element))
                continue;
            LtData first{};
            if (LiPrimitiveGetProperty(element, LI_PROP_PRIM_POLYS, &first) != 0 || !first.value.ptr)
                continue;
            bool memory = false;
            _LtMaterial *material = LiPrimitiveGetMaterial(element);
            // All bits of the status are compared, because other statuses share some of them:
            // 0x20000012 masked with 0x20000006 gives 0x20000002, which is not a memory failure.
            if (material && (LiMaterialReset(material) & kRlRenderNoMemory) == kRlRenderNoMemory)
                memory = true;
            _LtShader *space = LiPrimitiveGetTextureSpace(element);
            if (space)
                LiShaderReset(space);
            // The first polygon is remembered because the chain may close into a ring; coming back
            // to it ends the walk, just as a null successor does.
            void *const firstPolygon = RlGeomKeyObjectAt(first.value.ptr, kRlKeyPolygon);
            void *polygon = firstPolygon;
            // The guard bounds the walk at 67108864 polygons, in case a chain neither ends nor
            // returns to its first polygon.
            for (LtNat32 guard = 0; polygon && guard < (1u << 26); ++guard) {
                int32_t firstRow = 0, lastRow = 0;
                // A positive answer means a polygon was made, a negative one that memory ran out,
                // and zero that there is nothing to draw. A failure does not end the walk, so the
                // other polygons are still tried.
                const int m = RlScanLinePolygonMake(i, element, polygon, &firstRow, &lastRow);
                if (m > 0) {
                    made = true;
                    lastLine = lastRow > lastLine ? lastRow : lastLine;
                } else if (m < 0) {
                    memory = true;
                }
                LtData next{};
                if (LiPolygonGetProperty(element, polygon, LI_PROP_POLY_NEXT, &next) != 0 || !next.value.ptr)
                    break;
                polygon = RlGeomKeyObjectAt(next.value.ptr, kRlKeyPolygon);
                if (polygon == firstPolygon)
                    break;
            }
            if (memory) {
                // Asked with endOfPrimitive 0, so a stop posts no message yet. Setting `pending`
                // brings the question up again once the whole primitive has been handled.
                const int decision = RlRenderMemoryExhaustedDecide(&s.frame, &s.memoryFlags, 0);
                if (decision == kRlRenderMemoryStop) {
                    pending = true;
                    stopped = true;
                } else {
                    // The failure's bits are put aside and the word cleared; otherwise the status
                    // test after the next expansion would give up the following primitives of this
                    // line too.
                    if (s.frame.statusWord) {
                        remembered |= *s.frame.statusWord;
                        *s.frame.statusWord = 0;
                    }
                    // Execute reads this after the last band and marks the render as short of
                    // memory, although rendering went on.
                    s.memoryFailed = true;
                }
            }
        }
        LiGenericReferenceDestroy(elements, nullptr);
        bool failed = false;
        if (made) {
            // Turns the last image row into a band line and clamps it to i and the last line. With
            // ymin 100, height 50 and i 19, row 130 gives 30, while row 170 gives 70 and is cut to
            // 49. Without the upper clamp the index could leave the list.
            int32_t keep = lastLine - s.band.ymin;
            keep = keep < i ? i : keep > s.band.height - 1 ? s.band.height - 1 : keep;
            // The primitive must stay expanded until its last line is done, so it is filed under
            // that line and contracted when the line ends.
            s.kept[keep] = Append(s.kept[keep], primitive, &failed);
            if (failed) {
                LiPrimitiveContractRetained(primitive);
                pending = true;
            }
        } else {
            // Nothing of the primitive is visible, so its expanded data are dropped at once
            // instead of being held for later lines.
            LiPrimitiveContractRetained(primitive);
        }
        if (pending) {
            // The second question, with endOfPrimitive 1, is the one that posts the stop message,
            // once per primitive however many elements failed. An answer other than stop lets the
            // line go on without the failed part.
            const int decision = RlRenderMemoryExhaustedDecide(&s.frame, &s.memoryFlags, 1);
            if (decision == kRlRenderMemoryStop) {
                stopLine = true;
                result |= kRlRenderNoMemory;
            }
        }
    }
    LiGenericReferenceDestroy(waiting, stopLine ? Contract : nullptr);
    if (s.frame.statusWord)
        *s.frame.statusWord |= remembered;
    (void)kMessageStopped;
    return result;
}

// Needs s.current, which supplies both the callback and the free list; Execute therefore clears it
// only after the last band. The successor is read, and the callback run, before the polygon goes
// back to its list.
void DiscardPolygons(RlScanLinePolygon *chain)
{
    RlScanLineState &s = g_state;
    while (chain) {
        RlScanLinePolygon *next = chain->next;
        if (s.current->polygonDiscarded)
            s.current->polygonDiscarded(chain);
        LiFreeListDeallocate(s.current->polygonFreeList, chain);
        chain = next;
    }
}

// Frees the per-line lists from line `from` on, and the lists.
void ReleaseLines(int32_t from)
{
    RlScanLineState &s = g_state;
    // One entry more than there are lines, matching the allocation in Band and the highest line
    // SortPrimitive may use.
    const int32_t entries = s.band.height + 1;
    for (int32_t k = from < 0 ? 0 : from; k < entries; ++k) {
        if (s.newPolygons)
            DiscardPolygons(s.newPolygons[k]);
        // Kept primitives have been expanded and must be contracted. Those still waiting, below,
        // never were, so their nodes are freed without a callback.
        if (s.kept)
            LiGenericReferenceDestroy(s.kept[k], Contract);
        if (s.waiting)
            LiGenericReferenceDestroy(s.waiting[k], nullptr);
    }
    LiDeallocate(s.waiting);
    LiDeallocate(s.kept);
    LiDeallocate(s.newPolygons);
    // The null pointers make a second call find nothing to release, and they are what the tests in
    // the loop rely on.
    s.waiting = s.kept = nullptr;
    s.newPolygons = nullptr;
}

// Renders the current sub-image of the view from its first row until it is complete, fails or is
// broken off for memory. `firstBand` is true once per image: only then are the driver's image
// opened and the progress scale set. After a return, s.brokenOff tells Execute whether rows
// remain.
LtStatus Band(bool firstBand)
{
    RlScanLineState &s = g_state;
    LtScanLineClass c = s.current;
    const LtNat32 factor = s.subsample < 1 ? 1 : s.subsample;
    // With an override the lines go straight to that function: no scaled view is made, and the
    // driver's image and the subsample functions are left alone.
    const bool override = s.outputOverride != nullptr;
    LtView original = LiViewGet(), copy = nullptr;
    if (factor > 1 && !override) {
        // Subsampling renders a larger image in a copy of the view, so the caller's view keeps its
        // size. Each way out from here has to call restoreView, or the copy would stay current.
        copy = LiViewCopy(original);
        if (!copy)
            return kRlRenderNoMemory;
        LiViewScaleImage(copy, factor);
        LiViewSet(copy);
    }
    auto restoreView = [&] {
        // The copy is nulled after use, so a second call does nothing.
        if (copy) {
            LiViewSet(original);
            LiViewDestroy(copy);
            copy = nullptr;
        }
    };
    LtStatus status = LiViewEvaluate(nullptr);
    if (status & 2) {
        restoreView();
        return status;
    }
    // The evaluated view: resolution, image rectangle, window, plane
    // transform and projection.
    LtData value{};
    const LtNat32 *resolution = nullptr, *pixels = nullptr;
    if (LiViewParamGet(12, &value) == 0)
        resolution = static_cast<const LtNat32 *>(value.value.ptr);
    if (LiViewParamGet(9, &value) == 0)
        pixels = static_cast<const LtNat32 *>(value.value.ptr);
    // A zero resolution would be divided by further down, and a reversed rectangle would give a
    // width or height below one and wrong buffer sizes.
    if (!resolution || !pixels || resolution[0] == 0 || resolution[1] == 0 || pixels[1] < pixels[0] ||
        pixels[3] < pixels[2]) {
        restoreView();
        return kRlRenderRefused;
    }
    RlScanLineBand &b = s.band;
    b = RlScanLineBand{};
    b.imageWidth = static_cast<int32_t>(resolution[0]);
    b.imageHeight = static_cast<int32_t>(resolution[1]);
    b.xmin = static_cast<int32_t>(pixels[0]);
    b.xmax = static_cast<int32_t>(pixels[1]);
    b.ymin = static_cast<int32_t>(pixels[2]);
    b.ymax = static_cast<int32_t>(pixels[3]);
    // Both ends belong to the rectangle: columns 0 to 639 make a width of 640.
    b.width = b.xmax - b.xmin + 1;
    b.height = b.ymax - b.ymin + 1;
    b.subsample = static_cast<int32_t>(factor);
    if (LiViewParamGet(1, &value) == 0 && value.value.ptr)
        std::memcpy(s.window, value.value.ptr, sizeof s.window);
    if (LiViewParamGet(6, &value) == 0 && value.value.ptr)
        std::memcpy(s.planeMatrix, static_cast<const double *>(value.value.ptr) + 16, sizeof s.planeMatrix);
    if (LiViewParamGet(11, &value) == 0 && value.value.ptr)
        b.perspective = *static_cast<const int32_t *>(value.value.ptr) == 2;

    OutputFunc output = nullptr;
    if (override) {
        output = s.outputOverride;
    } else {
        if (s.imageType)
            s.imageType(2);
        if (firstBand && s.imageBegin) {
            // The driver is told the rectangle in output pixels: with a factor of 2, scaled
            // columns 0 to 639 are announced as 0 to 319.
            const int32_t f = static_cast<int32_t>(factor);
            status = s.imageBegin(b.xmin / f, b.xmax / f, b.ymin / f, b.ymax / f);
            if (status) {
                restoreView();
                return status;
            }
        }
        if (factor > 1) {
            output = s.subsampleOutput;
            // The driver's image may already be open at this point, so a failure closes it before
            // returning.
            if (s.subsampleBegin && s.subsampleBegin() != 0) {
                restoreView();
                if (s.imageEnd)
                    s.imageEnd();
                return kRlRenderNoMemory;
            }
        } else {
            // A format that is not listed goes out as doubles.
            output = s.outputFormat == 0xC0001   ? ScanBytes
                     : s.outputFormat == 0xC0004 ? ScanRGBA
                     : s.outputFormat == 0xC0005 ? ScanRGBA
                                                 : ScanDoubles;
        }
    }
    RlShaderGlobals *g = LiShaderGetGlobals();
    if (g) {
        // The image position is normalised at the pixel centre: column 0 of 640 gives 0.5 / 640.
        g->xi = (b.xmin + 0.5) / b.imageWidth;
        g->yi = (b.ymin + 0.5) / b.imageHeight;
    }
    if (firstBand) {
        // The first band spans all rows that are to be rendered, so its height sets the step for
        // the bands that follow: 200 lines give 0.5 percent each. Later bands carry on from the
        // percentage reached.
        s.progressStep = 100.0 / b.height;
        s.progress = 0.0;
    }

    // Band buffers.
    const size_t entries = static_cast<size_t>(b.height) + 1;
    const LtNat32 bpp = s.bytesPerPixel ? s.bytesPerPixel : 3;
    b.lineBuffer = static_cast<unsigned char *>(LiAllocate(static_cast<size_t>(bpp) * b.width));
    s.waiting = static_cast<RlGenericReference **>(LiAllocate(entries * sizeof *s.waiting));
    s.kept = static_cast<RlGenericReference **>(LiAllocate(entries * sizeof *s.kept));
    s.newPolygons = static_cast<RlScanLinePolygon **>(LiAllocate(entries * sizeof *s.newPolygons));
    // The limits are in 1/256 pixel and lie one unit inside the band: xmin 10 and width 100 give
    // 2561 and 28159. The product is formed in 64 bits so that it cannot overflow before the cast.
    b.limitXmin = static_cast<int32_t>(static_cast<int64_t>(b.xmin) * 256 + 1);
    b.limitXmax = static_cast<int32_t>((static_cast<int64_t>(b.xmin) + b.width) * 256 - 1);
    b.limitYmin = static_cast<int32_t>(static_cast<int64_t>(b.ymin) * 256 + 1);
    b.limitYmax = static_cast<int32_t>((static_cast<int64_t>(b.ymin) + b.height) * 256 - 1);
    s.linesDone = 0;
    // The way out for failures between the buffer allocation and the change of the geometry bits.
    // It neither restores those bits nor releases the primitive list, so it must not be used after
    // either has been touched.
    auto endEarly = [&](LtStatus why) {
        ReleaseLines(0);
        LiDeallocate(b.lineBuffer);
        b.lineBuffer = nullptr;
        restoreView();
        if (s.subsampleEnd && factor > 1 && !override)
            s.subsampleEnd();
        if (!override && s.imageEnd)
            why |= s.imageEnd();
        LiGenericReferenceDestroy(s.extraReferences, DestroyPrimitive);
        s.extraReferences = nullptr;
        s.inBand = false;
        LiSystemPurge();
        return why;
    };
    if (!b.lineBuffer || !s.waiting || !s.kept || !s.newPolygons) {
        // The lists have not been zeroed yet. They are freed and nulled here because ReleaseLines,
        // called by endEarly, would otherwise follow uninitialised entries.
        LiDeallocate(s.waiting);
        LiDeallocate(s.kept);
        LiDeallocate(s.newPolygons);
        s.waiting = s.kept = nullptr;
        s.newPolygons = nullptr;
        return endEarly(kRlRenderNoMemory);
    }
    std::memset(s.waiting, 0, entries * sizeof *s.waiting);
    std::memset(s.kept, 0, entries * sizeof *s.kept);
    std::memset(s.newPolygons, 0, entries * sizeof *s.newPolygons);
    // The buffer is allocated anew for each band, so the class's pointer has to be refreshed each
    // time before bandBegin runs.
    if (c->lineBufferAddress)
        *c->lineBufferAddress = b.lineBuffer;
    // Set before bandBegin so that the callback can already obtain the band through
    // RlScanLineGetBand.
    s.inBand = true;

    if (c->bandBegin && (status = c->bandBegin()) != 0)
        return endEarly(status);
    // The shading module sets the image up only while it runs: a kit
    // started without it renders unshaded.
    if (g)
        status |= LiShadingInitialiseImage(static_cast<LtInt32>(c->imageMode));
    if (g && LiViewParamGet(4, &value) == 0 && value.value.ptr)
        std::memcpy(g->E, value.value.ptr, sizeof g->E);

    // Primitives, sorted by first line, with the geometry module's render
    // bits set meanwhile.
    LtData oldBits{};
    const bool haveBits = LiControlGet(kGeometryBits, &oldBits) == 0;
    if (haveBits) {
        // The bits are added to a copy; oldBits stays as read and is written back after the loop.
        LtData bits = oldBits;
        bits.value.n32 |= kRenderBits;
        LiControlSet(kGeometryBits, &bits);
    }
    RlGenericReference *list = reinterpret_cast<RlGenericReference *>(LiRenderPrimitiveListGet());
    bool sortFailed = false;
    ForEach(list, [&](void *data) { SortPrimitive(static_cast<_LtPrimitive *>(data), &sortFailed); });
    // A failed sort makes the status non-zero, so the loop below renders no line, but the normal
    // clean-up still runs.
    if (sortFailed)
        status |= kRlRenderNoMemory;
    if (s.backgroundColour)
        status |= s.backgroundColour();
    if (g) {
        g->yi = (b.ymin + 0.5) / b.imageHeight;
        g->ys = b.ymin + 0.5;
    }
    LtScanLineProgressFunc progress = c->progress;
    if (progress)
        progress(s.progress);

    LtStatus lineStatus = status;
    LtNat32 counter = c->interruptStart;
    int32_t i = 0;
    s.brokenOff = false;
    while (lineStatus == 0 && i < b.height) {
        if (counter == 0) {
            counter = c->interruptReload;
            if (RlRenderInterruptTest(&s.frame) != 0) {
                // Leaves before i is advanced, so ReleaseLines(i) below also covers the line that
                // was not rendered.
                lineStatus = kRlRenderInterrupted;
                break;
            }
        } else {
            --counter;
        }
        if (g)
            g->yp = b.ymin + i;
        s.line = i;
        // Must run before the new polygons are taken: it is what files them, along with those of
        // primitives that begin on the next row.
        LtStatus prepared = PrepareLine(i);
        lineStatus = prepared;
        if (prepared == 0) {
            // The chain is detached from the list and handed to lineBegin, and the engine does not
            // touch it afterwards. Without that callback it is discarded here.
            RlScanLinePolygonList fresh{s.newPolygons[i], nullptr};
            s.newPolygons[i] = nullptr;
            LtStatus begun = c->lineBegin ? c->lineBegin(i, &fresh) : 0;
            if (!c->lineBegin)
                DiscardPolygons(fresh.first);
            lineStatus = begun;
            if (begun == 0) {
                // This callback is given the image row, while lineBegin is given the line within
                // the band.
                if (c->lineRender)
                    c->lineRender(b.ymin + i);
                lineStatus = output ? output(b.ymin + i, b.lineBuffer) : 0;
            }
            // Comes after rendering and output, as the primitives that end on this line may still
            // be read until then.
            LiGenericReferenceDestroy(s.kept[i], Contract);
            s.kept[i] = nullptr;
        }
        if (g) {
            g->yi += 1.0 / b.imageHeight;
            g->ys += 1.0;
        }
        s.progress += s.progressStep;
        if (progress)
            progress(s.progress);
        // Advanced before the memory test, so i is the number of finished lines and a broken-off
        // band has completed at least one.
        ++i;
        if (lineStatus != 0)
            break;
        // A subsampled band breaks only between blocks of s rows, so that no
        // output line is split between two bands; the lines done are then
        // counted in rows of the caller's view.
        if (s.frame.memoryPressure && s.frame.memoryPressure() != 0 && i < b.height &&
            i % static_cast<int32_t>(factor) == 0) {
            s.brokenOff = true;
            // With a factor of 4, breaking after 12 scaled rows counts 3 output rows, and Execute
            // moves the caller's sub-image by 3.
            s.linesDone = i / static_cast<int32_t>(factor);
            break;
        }
    }
    status = lineStatus;
    // Called before the remaining lists and the line buffer are freed, so the class can still use
    // them while it closes its band.
    if (c->bandEnd)
        status |= c->bandEnd();
    ReleaseLines(i);
    LiDeallocate(b.lineBuffer);
    b.lineBuffer = nullptr;
    if (c->lineBufferAddress)
        *c->lineBufferAddress = nullptr;
    // Put back even when lines failed, since the bits belong to the geometry module and would
    // affect later work outside the render.
    if (haveBits)
        LiControlSet(kGeometryBits, &oldBits);
    if (list)
        status |= LiRenderPrimitiveListRelease();
    if (g)
        LiShadingTerminateImage(0);
    restoreView();
    if (factor > 1 && !override && s.subsampleEnd)
        s.subsampleEnd();
    // A broken-off band leaves the driver's image open for the next one, so begin and end frame
    // the image and not each band.
    if (!s.brokenOff && !override && s.imageEnd)
        status |= s.imageEnd();
    // Has to follow ReleaseLines: the kept lists may refer to these primitives, and contracting
    // one already destroyed would touch freed memory.
    LiGenericReferenceDestroy(s.extraReferences, DestroyPrimitive);
    s.extraReferences = nullptr;
    s.inBand = false;
    status |= LiSystemPurge();
    return status;
}

} // namespace

// Handed out by reference, so whatever a caller changes is seen by the image loop at once.
RlScanLineState &RlScanLineStateGet()
{
    return g_state;
}

// The class comes from a free list that is created on first use. Null means out of memory. Polygon
// and edge free lists start out null and must be set through LiScanLineSetControl before Execute
// accepts the class.
LtScanLineClass LiScanLineCreateClass(void)
{
    RlScanLineState &s = g_state;
    if (!s.classFreeList)
        s.classFreeList = LiFreeListCreate(kClassFreeList, sizeof(_LtScanLineClass));
    if (!s.classFreeList)
        return nullptr;
    auto *c = static_cast<_LtScanLineClass *>(LiFreeListAllocate(s.classFreeList));
    if (!c)
        return nullptr;
    // Free-list memory is not relied on to be zero; callbacks not set below must be null, because
    // the engine tests them before calling.
    std::memset(c, 0, sizeof *c);
    c->edgeSetup = RlScanLineEdgeSetupDefault;
    c->progress = DefaultProgress;
    c->skipFlatEdges = 1;
    c->vertexNormals = 1;
    c->interruptStart = 1;
    c->interruptReload = 1;
    return c;
}

// A null class is answered with 2. The polygon and edge free lists given to the class are not
// destroyed here and remain the caller's concern.
LtStatus LiScanLineDestroyClass(LtScanLineClass scanClass)
{
    if (!scanClass)
        return 2;
    // Keeps RlScanLineGetCurrentClass from answering a class that has been freed.
    if (g_state.current == scanClass)
        g_state.current = nullptr;
    return LiFreeListDeallocate(g_state.classFreeList, scanClass);
}

// `f` is cast to the type its code calls for, with no check that it has that signature. A null
// class is ignored with status 0, whereas an unknown code is refused.
LtStatus LiScanLineSetCallBack(LtScanLineClass c, LtNat32 code, LtFunc f)
{
    if (!c)
        return 0;
    switch (code) {
    case kRlScanLineBandBegin:
        c->bandBegin = reinterpret_cast<LtScanLineBandFunc>(f);
        break;
    case kRlScanLineBandEnd:
        c->bandEnd = reinterpret_cast<LtScanLineBandFunc>(f);
        break;
    case kRlScanLinePolygonCreated:
        c->polygonCreated = reinterpret_cast<LtScanLinePolygonFunc>(f);
        break;
    case kRlScanLinePolygonDiscarded:
        c->polygonDiscarded = reinterpret_cast<LtScanLinePolygonFunc>(f);
        break;
    case kRlScanLinePolygonEdgesBegin:
        c->edgesBegin = reinterpret_cast<LtScanLinePolygonFunc>(f);
        break;
    case kRlScanLinePolygonEdgesDone:
        c->edgesDone = reinterpret_cast<LtScanLinePolygonFunc>(f);
        break;
    case kRlScanLineEdgeMadeRising:
        c->edgeRising = reinterpret_cast<LtScanLineEdgeMadeFunc>(f);
        break;
    case kRlScanLineEdgeMadeFalling:
        c->edgeFalling = reinterpret_cast<LtScanLineEdgeMadeFunc>(f);
        break;
    case kRlScanLineEdgeSetup:
        c->edgeSetup = reinterpret_cast<LtScanLineEdgeSetupFunc>(f);
        break;
    case kRlScanLineEdgeInsert:
        c->edgeInsert = reinterpret_cast<LtScanLineEdgeInsertFunc>(f);
        break;
    case kRlScanLineLineBegin:
        c->lineBegin = reinterpret_cast<LtScanLineLineBeginFunc>(f);
        break;
    case kRlScanLineLineRender:
        c->lineRender = reinterpret_cast<LtScanLineLineRenderFunc>(f);
        break;
    case kRlScanLineProgress:
        c->progress = reinterpret_cast<LtScanLineProgressFunc>(f);
        break;
    default:
        return kRlRenderRefused;
    }
    return 0;
}

// The tag of `value` is not checked: the code alone decides whether the number or the pointer is
// read, so the caller must fill the matching member. Pointers are stored as given, not copied.
LtStatus LiScanLineSetControl(LtScanLineClass c, LtNat32 code, const LtData *value)
{
    if (!c)
        return 0;
    if (!value)
        return kRlRenderRefused;
    switch (code) {
    case kRlScanLineSkipFlatEdges:
        c->skipFlatEdges = value->value.n32;
        break;
    case kRlScanLineVertexNormals:
        c->vertexNormals = value->value.n32;
        break;
    case kRlScanLineOwnerFlag:
        c->ownerFlag = value->value.n32;
        break;
    case kRlScanLineInterruptStart:
        c->interruptStart = value->value.n32;
        break;
    case kRlScanLineInterruptReload:
        c->interruptReload = value->value.n32;
        break;
    case kRlScanLinePolygonFreeList:
        c->polygonFreeList = static_cast<RlFreeList *>(value->value.ptr);
        break;
    case kRlScanLineEdgeFreeList:
        c->edgeFreeList = static_cast<RlFreeList *>(value->value.ptr);
        break;
    case kRlScanLineLineBufferAddress:
        c->lineBufferAddress = static_cast<unsigned char **>(value->value.ptr);
        break;
    case kRlScanLineImageMode:
        c->imageMode = value->value.n32;
        break;
    default:
        return kRlRenderRefused;
    }
    return 0;
}

// The answer is built in a local and stored at the end, so `out` keeps its old content when the
// code is refused.
LtStatus LiScanLineGetControl(LtScanLineClass c, LtNat32 code, LtData *out)
{
    if (!c)
        return 0;
    if (!out)
        return kRlRenderRefused;
    LtData d{};
    switch (code) {
    case kRlScanLineSkipFlatEdges:
        d = RlDataNat32(c->skipFlatEdges, LtTypeBoolean);
        break;
    case kRlScanLineVertexNormals:
        d = RlDataNat32(c->vertexNormals, LtTypeBoolean);
        break;
    case kRlScanLineOwnerFlag:
        d = RlDataNat32(c->ownerFlag, LtTypeBoolean);
        break;
    case kRlScanLineInterruptStart:
        d = RlDataNat32(c->interruptStart, LtTypeNat32);
        break;
    case kRlScanLineInterruptReload:
        d = RlDataNat32(c->interruptReload, LtTypeNat32);
        break;
    case kRlScanLinePolygonFreeList:
        d = RlDataPointer(c->polygonFreeList);
        break;
    case kRlScanLineEdgeFreeList:
        d = RlDataPointer(c->edgeFreeList);
        break;
    case kRlScanLineLineBufferAddress:
        d = RlDataPointer(c->lineBufferAddress);
        break;
    case kRlScanLineImageMode:
        d = RlDataNat32(c->imageMode, LtTypeEnum);
        break;
    default:
        return kRlRenderRefused;
    }
    *out = d;
    return 0;
}

// Fetches the driver slots once for the renders that follow. A callback changed later is not
// noticed until this runs again.
LtStatus RlScanLineUpdate()
{
    RlScanLineState &s = g_state;
    RlRenderFrameUpdate(&s.frame, kModule);
    s.imageBegin = Slot<decltype(s.imageBegin)>(kImageBegin);
    s.imageEnd = Slot<decltype(s.imageEnd)>(kImageEnd);
    s.imageType = Slot<decltype(s.imageType)>(kImageType);
    s.scanBytes = Slot<decltype(s.scanBytes)>(kScanBytes);
    s.scanDoubles = Slot<decltype(s.scanDoubles)>(kScanDoubles);
    s.scanRGBA = Slot<decltype(s.scanRGBA)>(kScanRGBA);
    s.boundsTransform = LiCallBackGet(kBoundsTransform);
    return 0;
}

// Classes still in use become invalid, as their free list goes with them. Resetting the state
// clears the driver slots too, so an update is needed before the next render.
LtStatus RlScanLineTerminate()
{
    RlScanLineState &s = g_state;
    RlScanLineConversionFree();
    if (s.classFreeList)
        LiFreeListDestroy(s.classFreeList);
    s = RlScanLineState{};
    return 0;
}

// Runs the first band and then further bands for as long as one ends early for memory, moving the
// top of the view's sub-image down each time. The class must already have both free lists.
LtStatus LiScanLineExecute(LtScanLineClass scanClass)
{
    RlScanLineState &s = g_state;
    if (!scanClass)
        return kRlRenderRefused;
    // A callback that starts a render from inside a band would overwrite the shared lists and
    // buffers, so it is refused.
    if (s.inBand)
        return kRlRenderRefused;
    if (!scanClass->polygonFreeList || !scanClass->edgeFreeList)
        return kRlRenderRefused;
    // The two contents are matched on the first render and reused by later ones.
    if (!s.contentsWithNormals) {
        s.contentsWithNormals = LiContentsMatch(14, kContents);
        s.contentsWithoutNormals = LiContentsMatch(13, kContents);
    }
    s.current = scanClass;
    // Reset once per render and not per band, so a decision to continue without asking again holds
    // for all bands of the image.
    s.memoryFlags = 0;
    s.memoryFailed = false;
    s.brokenOff = false;
    s.linesDone = 0;
    s.progress = 0;
    s.progressStep = 0;
    LtStatus status = Band(true);
    LtNat32 saved[4] = {0, 0, 0, 0};
    bool restore = false;
    while (s.brokenOff) {
        LtNat32 sub[4];
        if (LiViewGetSubImage(nullptr, sub) != 0)
            break;
        // Only the first round saves the sub-image; later rounds would save one that has already
        // been moved.
        if (!restore) {
            std::memcpy(saved, sub, sizeof saved);
            restore = true;
        }
        // The sub-image is read afresh each round, so the offsets add up: from row 0, bands of 40
        // and 25 lines start the third band at row 65.
        sub[2] += static_cast<LtNat32>(s.linesDone);
        if (LiViewSetSubImage(nullptr, sub) != 0)
            break;
        status = Band(false);
    }
    // The caller gets the original sub-image back, however many bands there were and even if the
    // loop left early.
    if (restore)
        LiViewSetSubImage(nullptr, saved);
    if (s.memoryFailed && s.frame.statusWord)
        *s.frame.statusWord |= kRlRenderNoMemory;
    // The class is current only during the render; afterwards RlScanLineGetCurrentClass answers
    // null.
    s.current = nullptr;
    return status;
}

// Outside a band the stored rectangle is stale, so null is answered instead. The pointer refers to
// the shared state, whose content the next band replaces.
const RlScanLineBand *RlScanLineGetBand(void)
{
    return g_state.inBand ? &g_state.band : nullptr;
}

LtScanLineClass RlScanLineGetCurrentClass(void)
{
    return g_state.current;
}
