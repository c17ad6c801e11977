// The regeneration passes and the cache rendering. A regeneration renders
// the view with an ordinary renderer into the object's cache screen
// buffer; the capturing passes (0x720001, 0x720005, 0x720006) keep the
// shading inputs of every pixel while it shades, the others (0x720002
// through the advanced renderer's "Full" pass, 0x720003 through the full
// ray tracer) only the picture, and a cache rendering of those runs their
// pass again. A cache rendering of a captured object compares the scene
// with the one the cache was made from and shades again, from the kept
// inputs, only the pixels of the surfaces a change made stale, in the
// order of their priority, row by row with progress and interruption.
#include "ii_regen.h"

#include "RlIIRModuleControls.h"
#include "RlIIRNodeOrder.h"
#include "RlIIRProgress.h"
#include "RlIIRSavedControls.h"
#include "dr_drivr.h"
#include "ii_capture.h"
#include "ii_change.h"
#include "ii_medit.h"
#include "ii_object.h"
#include "ii_flags.h"
#include "ii_light.h"
#include "ii_second.h"
#include "lishader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

constexpr LtNat32 kOutputFormat = 0xC000F, kRgbaReals = 0xC0004, kRgbaBytes = 0xC0005;
constexpr LtNat32 kModule13Control = 0xD0002;

LtNat32 UnderlyingPass(LtNat32 pass)
{
    switch (pass) {
    case 0x720001:
        return 0x200001;
    case 0x720002:
        return 0x200002;
    case 0x720003:
        return 0x890001;
    case 0x720005:
        return 0x200004;
    case 0x720006:
        return 0x880001;
    default:
        return 0;
    }
}

bool Capturing(LtNat32 underlying)
{
    return underlying == 0x200001 || underlying == 0x200004 || underlying == 0x880001;
}

// The cache screen buffer at the object's size, with opacity when the
// renderer's output has it; none without memory.
LtScreenBuffer CacheBuffer(const RlIIRObject *o)
{
    LtScreenBuffer b = LiScreenBufferCreate();
    if (!b)
        return nullptr;
    const LtData width = RlDataNat32(o->width), height = RlDataNat32(o->height);
    LtStatus status = LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width);
    status |= LiScreenBufferSetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height);
    LtData format{};
    const bool opacity = LiControlGet(kOutputFormat, &format) == 0 &&
                         (format.value.n32 == kRgbaReals || format.value.n32 == kRgbaBytes);
    if (!(status & 2))
        status |= LiScreenBufferAllocateData(b, opacity ? LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA
                                                        : LI_SCREEN_BUFFER_COLOUR);
    if (status & 2) {
        LiScreenBufferDestroy(b);
        return nullptr;
    }
    return b;
}

// Runs a renderer pass with kit module 13's control 0xD0002 off, when
// that module is there.
LtStatus RunUnderlying(LtNat32 pass)
{
    LtData kept{};
    const bool held = LiModuleIsInitialised(13, 0) == 0 && LiControlGet(kModule13Control, &kept) == 0;
    if (held) {
        const LtData off = RlDataNat32(0, LtTypeBoolean);
        LiControlSet(kModule13Control, &off);
    }
    const LtStatus status = LiExecute(pass);
    if (held)
        LiControlSet(kModule13Control, &kept);
    return status;
}


// A light group a capture raised, with the intensity it had.
struct RaisedGroup
{
    LtLightGroup group;
    LtData intensity;
};

// Raises every light group whose intensity is below 1e-12 to 1e-12 for
// the capture, so the shading still evaluates its lights; the scene the
// cache compares with was stored before, with the groups as they were.
std::vector<RaisedGroup> RaiseSwitchedOffGroups()
{
    std::vector<RaisedGroup> raised;
    auto *ring = reinterpret_cast<RlGenericReference *>(LiLightGroupListGet());
    if (!ring || !ring->next)
        return raised;
    RlGenericReference *node = ring->next;
    do {
        auto group = static_cast<LtLightGroup>(node->data);
        LtData intensity{};
        if (group && LiLightGroupGetArg(group, 0, &intensity) == 0 && intensity.value.d < 1e-12) {
            const LtData low = RlDataReal(1e-12, LtTypeFloat);
            if (LiLightGroupSetArg(group, 0, &low) == 0)
                raised.push_back({group, intensity});
        }
        node = node->next;
    } while (node && node != ring->next);
    return raised;
}

// Puts back the intensities the groups had before they were raised.
void LowerGroups(const std::vector<RaisedGroup> &raised)
{
    for (const RaisedGroup &r : raised)
        LiLightGroupSetArg(r.group, 0, &r.intensity);
}

// The rectangle of a region's pixels within the covered area (x0, x1, y0,
// y1, inclusive); false when they do not meet.
bool Bounds(LtScreenBufferRegion region, const LtNat32 covered[4], LtNat32 rect[4])
{
    LtData bounds{};
    if (LiScreenBufferRegionEnquire(region, LI_SCREEN_BUFFER_REGION_BOUNDS, &bounds) || !bounds.value.ptr)
        return false;
    std::memcpy(rect, bounds.value.ptr, 4 * sizeof(LtNat32));
    rect[0] = std::max(rect[0], covered[0]);
    rect[1] = std::min(rect[1], covered[1]);
    rect[2] = std::max(rect[2], covered[2]);
    rect[3] = std::min(rect[3], covered[3]);
    return rect[0] <= rect[1] && rect[2] <= rect[3];
}

// The area a cache rendering covers: the stored view's sub-image and the
// current view's, intersected (bounds inclusive), within the cache
// buffer; false when they do not meet. `whole` tells whether it is all of
// the stored view's.
bool CoveredArea(const RlIIRObject *o, LtView current, LtNat32 covered[4], bool *whole)
{
    if (!o->width || !o->height)
        return false;
    LtNat32 stored[4] = {0, o->width - 1, 0, o->height - 1};
    if (o->view)
        LiViewGetSubImage(o->view, stored);
    stored[1] = std::min(stored[1], o->width - 1);
    stored[3] = std::min(stored[3], o->height - 1);
    LtNat32 now[4] = {stored[0], stored[1], stored[2], stored[3]};
    if (current)
        LiViewGetSubImage(current, now);
    covered[0] = std::max(stored[0], now[0]);
    covered[1] = std::min(stored[1], now[1]);
    covered[2] = std::max(stored[2], now[2]);
    covered[3] = std::min(stored[3], now[3]);
    *whole = std::equal(covered, covered + 4, stored);
    return covered[0] <= covered[1] && covered[2] <= covered[3];
}

// Shades one node's pixels again, span by span, row by row, over the
// rectangle of its pixels within the covered area, which the cache
// buffer's sub-image is set to (rows and columns count from its corner):
// a row is read from the cache buffer, its node pixels get their new
// colours, and the finished row goes back to the cache buffer, or to the
// driver's image of the rectangle when the cache output is the driver's
// (the current buffer keeps what the driver is sent). A failing pixel or
// row stops the walk at the end of its span, whose row is not written.
LtStatus ReshadeNode(RlIIRObject *o, RlIIRSurfaceNode *n, const LtNat32 covered[4], std::vector<double> &row,
                     RlIIRProgress &progress, LtNat32 *statusWord, _LtDriver *driver)
{
    const bool background = (n->record->flags & 0x1) != 0;
    LtNat32 rect[4];
    if (!Bounds(n->primary, covered, rect))
        return 0;
    const bool imaged = driver && !(LiDriverImageBegin(driver, LtInt32(rect[0]), LtInt32(rect[1]),
                                                       LtInt32(rect[2]), LtInt32(rect[3])) &
                                    2);
    LtStatus status = LiScreenBufferSetSubImage(o->cacheBuffer, rect) & 2;
    LtNat32 slot = 0;
    if (!status)
        status = LiScreenBufferRegionAccessBegin(n->primary, &slot);
    LtInt32 current = -1;
    auto flush = [&]() -> LtStatus {
        if (current < 0)
            return 0;
        LtStatus written =
            LiScreenBufferSetScanRGBFloat(o->cacheBuffer, LtNat32(current) - rect[2], row.data());
        if (imaged && !(written & 2))
            written = LiDriverScanRGBFloat(driver, current, row.data());
        if (written & 2)
            return written;
        return progress.RowWritten(statusWord);
    };
    while (!status) {
        LtInt32 y = 0, x0 = 0, x1 = 0, data = 0;
        LtNat32 more = 0;
        if (LiScreenBufferRegionSpanAccessNext(n->primary, slot, &y, &x0, &x1, &data, &more) ||
            more != LI_SCREEN_BUFFER_MORE)
            break;
        x0 = std::max(x0, LtInt32(rect[0]));
        x1 = std::min(x1, LtInt32(rect[1]));
        if (y < LtInt32(rect[2]) || y > LtInt32(rect[3]) || x0 > x1)
            continue;
        if (y != current) {
            if ((status = flush()))
                break;
            current = y;
            if ((status =
                     LiScreenBufferGetScanRGBFloat(o->cacheBuffer, LtNat32(y) - rect[2], row.data()) & 2))
                break;
        }
        for (LtInt32 x = x0; x <= x1 && !status; ++x) {
            double *pixel = &row[3 * size_t(x - LtInt32(rect[0]))];
            status = background ? RlIIRPixelBackground(x, y, pixel) : RlIIRPixelReshade(n, x, y, pixel);
            status &= 2;
        }
        if (status)
            current = -1;
    }
    if (!status)
        status = flush();
    if (slot)
        LiScreenBufferRegionAccessEnd(n->primary, slot);
    if (imaged)
        LiDriverImageEnd(driver);
    const LtNat32 whole[4] = {0, 0, 0, 0};
    LiScreenBufferSetSubImage(o->cacheBuffer, whole);
    return status;
}

// Shades the stale nodes again in the order of their priority; answers
// whether one was done.
LtStatus ReshadeStale(RlIIRObject *o, std::vector<RlIIRNodeOrderEntry> &stale, const LtNat32 covered[4],
                      std::vector<double> &row, bool *reshaded)
{
    RlIIRModuleControls *m = RlIIRModuleControlsGet();
    const LtNat32 area = (covered[1] - covered[0] + 1) * (covered[3] - covered[2] + 1);
    LtStatus status = RlIIRNodeOrder(stale, area, nullptr) & 2;
    LtNat32 rows = 0, rect[4];
    for (const RlIIRNodeOrderEntry &e : stale)
        if (Bounds(e.node->primary, covered, rect))
            rows += rect[3] - rect[2] + 1;
    RlIIRProgress progress;
    progress.Begin(rows, m->initialInterrupt, m->interruptFrequency, m->initialProgress,
                   m->progressFrequency);
    _LtDriver *driver = m->cacheOutput == 1 ? LiDriverGet() : nullptr;
    LtNat32 statusWord = 0;
    for (const RlIIRNodeOrderEntry &e : stale) {
        if (status)
            break;
        status = ReshadeNode(o, e.node, covered, row, progress, &statusWord, driver);
        *reshaded |= status == 0;
    }
    progress.End();
    return status;
}

LtStatus CachedRender(RlIIRObject *o)
{
    RlIIRModuleControls *m = RlIIRModuleControlsGet();
    const bool editMode = RlIIREditMode();
    if (editMode)
        RlIIREditClear();
    RlIIRSavedControls kept;
    kept.Change(0x1A000C, RlDataNat32(0, LtTypeBoolean));
    LtView view = LiViewGet();
    if (view)
        LiViewEvaluate(view);
    LtNat32 covered[4];
    bool whole = false;
    if (!CoveredArea(o, view, covered, &whole))
        return kept.Restore();
    LtScreenBuffer remembered = LiScreenBufferGet();
    LtStatus status = LiScreenBufferSet(o->cacheBuffer) & 2;
    std::vector<double> row;
    if (!status) {
        try {
            row.assign(3 * size_t(o->width), 0.0);
        } catch (const std::bad_alloc &) {
            status = kRlIIRNoMemory;
        }
    }
    if (!status)
        status = RlIIRModelStateTakeCurrent(o, editMode);
    bool installed = false;
    if (!status) {
        status = RlIIRHooksInstall(o, kRlIIRModeReplay);
        installed = status == 0;
    }
    bool reshaded = false;
    if (!status) {
        // The comparison runs material shaders on a sample of its own,
        // which the shading refuses once an image is set up.
        std::vector<RlIIRNodeOrderEntry> stale;
        RlIIRSceneChanges changes;
        status = RlIIRChangesFind(o, editMode, stale, &changes);
        LiShadingInitialiseImage(2);
        if (!status && changes.groups)
            status = RlIIRLightGroupsRebuild();
        if (!status && m->refuseCache)
            status = m->refuseCache == 1 ? kRlIIRNotSupported : kRlIIRBad;
        if (!status && !stale.empty())
            status = ReshadeStale(o, stale, covered, row, &reshaded);
        // A part of the picture leaves stale pixels outside it: the scene
        // the cache knows stays as it was, so the next rendering of the
        // whole picture finds the same changes.
        RlIIRModelStateCommit(o, reshaded && whole, status, editMode);
        LiShadingTerminateImage(0);
        RlIIRChangesRelease();
        if (m->cacheOutput == 3)
            LiScreenBufferDisplay(o->cacheBuffer);
    } else if (o->current) {
        RlIIRModelStateCommit(o, false, status, editMode);
    }
    if (installed)
        if (LtStatus removed = RlIIRHooksRemove(); removed && !status)
            status = removed;
    LiScreenBufferSet(remembered);
    if (remembered && remembered != o->cacheBuffer)
        status |= LiScreenBufferCopyContents(remembered, o->cacheBuffer) & 2;
    if (LtStatus restored = kept.Restore(); restored && !status)
        status = restored;
    // The edited material becomes the one the cache knows, so the next edit
    // is compared with it; after an interrupt, a failure or a rendering of
    // part of the picture the edit's surfaces are not all shaded yet, and
    // the next rendering finds the same edit again.
    if (editMode) {
        if (status || !whole)
            RlIIREditClear();
        else if (LtStatus stored = RlIIREditStore(o); stored & 2)
            status = stored;
    }
    return status;
}

} // namespace

LtStatus RlIIRRegenerate(LtNat32 pass)
{
    RlIIRObject *o = LiIIRObjectGet();
    const LtNat32 underlying = UnderlyingPass(pass);
    if (!o || !underlying)
        return kRlIIRBad;
    RlIIRObjectDiscardCache(o);
    if (o->cacheBuffer) {
        if (LiScreenBufferGet() == o->cacheBuffer)
            LiScreenBufferSet(nullptr);
        LiScreenBufferDestroy(o->cacheBuffer);
        o->cacheBuffer = nullptr;
    }
    double aspect = 1.0;
    LtView view = LiViewGet();
    if (!view || LiViewGetResolution(view, &o->width, &o->height, &aspect) != 0)
        return kRlIIRBad;
    if (LtStatus status = RlIIRGeometryControlsRecord(o))
        return status;
    LtScreenBuffer remembered = LiScreenBufferGet();
    o->cacheBuffer = CacheBuffer(o);
    if (!o->cacheBuffer || (LiScreenBufferSet(o->cacheBuffer) & 2)) {
        if (o->cacheBuffer)
            LiScreenBufferDestroy(o->cacheBuffer);
        o->cacheBuffer = nullptr;
        LiScreenBufferSet(remembered);
        return kRlIIRNoMemory;
    }
    o->underlyingPass = underlying;
    const bool capturing = Capturing(underlying);
    LtStatus status = 0;
    std::vector<RaisedGroup> raised;
    if (capturing) {
        status = RlIIRModelStateTakeReference(o);
        if (!status)
            status = RlIIRViewRecord(o);
        // Raised before the hooks bring the shading up to date, so the
        // pass's lights see the groups' raised intensities; only terms kept
        // per light group can leave a raised group's lights out of the
        // picture.
        if (!status && o->control3)
            raised = RaiseSwitchedOffGroups();
        if (!status)
            status = RlIIRHooksInstall(o, kRlIIRModeCapture);
    }
    if (!status)
        status = RunUnderlying(underlying);
    LowerGroups(raised);
    if (capturing) {
        if (LtStatus removed = RlIIRHooksRemove(); removed && !status)
            status = removed;
        if (!status && o->cacheState != 3)
            status = RlIIRBackgroundNodeBuild(o);
        if (status)
            RlIIRObjectDiscardCache(o);
    }
    // The application's buffer (when it had one current) gets the picture.
    status |= LiScreenBufferSet(remembered);
    if (remembered)
        status |= LiScreenBufferCopyContents(remembered, o->cacheBuffer);
    o->valid = status == 0 ? 1 : 0;
    return status;
}

LtStatus RlIIRCacheRender(RlIIRObject *o)
{
    if (!o || !o->valid)
        return kRlIIRBad;
    if (!Capturing(o->underlyingPass))
        return LiExecute(o->underlyingPass);
    if (!o->cacheBuffer || !o->surfaces)
        return kRlIIRBad;
    return CachedRender(o);
}
