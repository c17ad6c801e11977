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
#include "ii_object.h"
#include "ii_flags.h"
#include "ii_light.h"
#include "ii_second.h"
#include "lishader.h"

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

// What changed in the scene since the reference state, class by class.
struct SceneChanges
{
    bool lights = false, groups = false, groupSettings = false;
    bool foreground = false, background = false, tone = false;
    // Only lights of the ambient kind changed.
    bool ambient = false;
};

// A comparison of one class (or one object of it) between the states: a
// failing comparison counts as a change.
bool Differs(LtModelState reference, LtModelState current, LtNat32 classId, LtNat32 object, LtNat32 aspect)
{
    LtData selector = RlDataNat32(aspect, LtTypeEnum), answer{};
    const LtStatus status =
        LiModelStateCompare(reference, current, classId, object, aspect ? &selector : nullptr, &answer);
    if (status & 2)
        return true;
    return answer.value.n32 != 0 && answer.value.n32 != 0x50000 && answer.value.n32 != 0x50004;
}

SceneChanges CompareScene(LtModelState reference, LtModelState current)
{
    SceneChanges c;
    c.lights = Differs(reference, current, 0x50004, 0, 0) || Differs(reference, current, 0x50009, 0, 0);
    // Ambient lights reach the shading through the ambient term alone: the
    // kept light terms still hold when only they changed.
    if (c.lights && !Differs(reference, current, 0x50009, 0, 0) &&
        RlIIRLightsOnlyAmbientChanged(reference, current)) {
        c.lights = false;
        c.ambient = true;
    }
    c.groups = Differs(reference, current, 0x50005, 0, 0x50004);
    c.groupSettings = c.groups || Differs(reference, current, 0x50005, 0, 0x50005);
    const bool lighting = c.lights || c.groupSettings || c.ambient;
    c.foreground =
        Differs(reference, current, 0x50007, 0, 0) || RlIIRSurroundingStale(LiForegroundGet(), lighting);
    c.background =
        Differs(reference, current, 0x50008, 0, 0) || RlIIRSurroundingStale(LiBackgroundGet(), lighting);
    c.tone = Differs(reference, current, 0x50003, 0, 0) || RlIIRToneShadesAnew();
    return c;
}

// Marks the top-level nodes a change made stale and lists them with what
// their priority is reckoned from.
std::vector<RlIIRNodeOrderEntry> StaleNodes(RlIIRObject *o, const SceneChanges &c)
{
    std::vector<RlIIRNodeOrderEntry> stale;
    o->surfaces->ClearRecordFlags(0x10);
    // Marks a surface record by what changed and answers whether its
    // surface needs shading again (0x4). The rays a surface sent hold
    // unless its own look changed; then they are traced again (0x40).
    auto mark = [&](RlIIRSurfaceRecord *r) {
        r->flags &= 0x1;
        r->childStates = {0, 0, 0, 0};
        bool reshade = false;
        if (r->flags & 0x1) {
            reshade = c.background || c.foreground || c.tone;
        } else {
            if (c.lights || c.groups)
                r->flags |= 0x4 | 0x20 | 0x10000;
            else if (c.groupSettings && !o->control3)
                r->flags |= 0x4 | 0x20 | 0x10000;
            else if (c.groupSettings || c.ambient)
                r->flags |= 0x4;
            else if (Differs(o->reference, o->current, 0x50001, r->primitiveTag, 0x50087) ||
                     Differs(o->reference, o->current, 0x5000A, r->primitiveTag, 0)) {
                // The kept light samples are the old material's terms.
                r->flags |= 0x4 | 0x20 | 0x10000 | 0x40;
                r->childStates = {3, 3, 3, 3};
            }
            LtMaterial m = LiPrimitiveGetMaterial(static_cast<_LtPrimitive *>(r->primitive));
            if (RlIIRMaterialTermsStale(m, c.foreground, c.background))
                r->flags |= 0x4 | 0x20 | 0x10000;
            else if (RlIIRMaterialShadesAnew(m))
                r->flags |= 0x4;
            reshade = (r->flags & 0x4) || c.foreground || c.tone;
        }
        if (reshade)
            r->flags |= 0x4;
        return reshade;
    };
    for (RlIIRSurfaceNode *n : o->surfaces->Root().nodes) {
        RlIIRSurfaceRecord *r = n->record;
        bool reshade = mark(r);
        if (r->flags & 0x20)
            n->light.reset();
        if (RlIIRChildrenEvaluate(*o->surfaces, n, mark)) {
            r->flags |= 0x20000;
            reshade = true;
        }
        n->nodeKind = (r->flags & 0x1) ? (reshade ? 3 : 4) : (reshade ? 2 : 1);
        if (!reshade)
            continue;
        r->flags |= 0x4;
        LtData pixels{};
        LiScreenBufferRegionEnquire(n->primary, LI_SCREEN_BUFFER_REGION_PIXELS, &pixels);
        RlIIRNodeOrderEntry e;
        e.node = n;
        e.material =
            (r->flags & 0x1) ? nullptr : LiPrimitiveGetMaterial(static_cast<_LtPrimitive *>(n->primitive));
        e.flags = r->flags;
        e.pixels = pixels.value.n32;
        stale.push_back(e);
    }
    return stale;
}

// The rows a node's pixels take: its region's bounds.
bool Bounds(LtScreenBufferRegion region, LtNat32 rect[4])
{
    LtData bounds{};
    if (LiScreenBufferRegionEnquire(region, LI_SCREEN_BUFFER_REGION_BOUNDS, &bounds) || !bounds.value.ptr)
        return false;
    std::memcpy(rect, bounds.value.ptr, 4 * sizeof(LtNat32));
    return rect[0] <= rect[1] && rect[2] <= rect[3];
}

// Shades one node's pixels again, span by span, row by row, over the
// rectangle of its pixels, which the cache buffer's sub-image is set to
// (rows and columns count from its corner): a row is read from the cache
// buffer, its node pixels get their new colours, and the finished row goes
// back to the cache buffer, or to the driver's image of the rectangle when
// the cache output is the driver's (the current buffer keeps what the
// driver is sent). A failing pixel or row stops the walk at the end of its
// span, whose row is not written.
LtStatus ReshadeNode(RlIIRObject *o, RlIIRSurfaceNode *n, std::vector<double> &row, RlIIRProgress &progress,
                     LtNat32 *statusWord, _LtDriver *driver)
{
    const bool background = (n->record->flags & 0x1) != 0;
    LtNat32 rect[4];
    if (!Bounds(n->primary, rect) || rect[1] >= o->width || rect[3] >= o->height)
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

LtStatus CachedRender(RlIIRObject *o)
{
    RlIIRModuleControls *m = RlIIRModuleControlsGet();
    RlIIRSavedControls kept;
    kept.Change(0x1A000C, RlDataNat32(0, LtTypeBoolean));
    LtView view = LiViewGet();
    if (view)
        LiViewEvaluate(view);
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
        status = RlIIRModelStateTakeCurrent(o, false);
    bool installed = false;
    if (!status) {
        status = RlIIRHooksInstall(o, kRlIIRModeReplay);
        installed = status == 0;
    }
    bool reshaded = false;
    if (!status) {
        LiShadingInitialiseImage(2);
        const SceneChanges changes = CompareScene(o->reference, o->current);
        if (changes.groups)
            status = RlIIRLightGroupsRebuild();
        std::vector<RlIIRNodeOrderEntry> stale = StaleNodes(o, changes);
        if (!status && m->refuseCache)
            status = m->refuseCache == 1 ? kRlIIRNotSupported : kRlIIRBad;
        if (!status && !stale.empty()) {
            status = RlIIRNodeOrder(stale, o->width * o->height, nullptr) & 2;
            LtNat32 rows = 0, rect[4];
            for (const RlIIRNodeOrderEntry &e : stale)
                if (Bounds(e.node->primary, rect))
                    rows += rect[3] - rect[2] + 1;
            RlIIRProgress progress;
            progress.Begin(rows, m->initialInterrupt, m->interruptFrequency, m->initialProgress,
                           m->progressFrequency);
            _LtDriver *driver = m->cacheOutput == 1 ? LiDriverGet() : nullptr;
            LtNat32 statusWord = 0;
            for (const RlIIRNodeOrderEntry &e : stale) {
                if (status)
                    break;
                status = ReshadeNode(o, e.node, row, progress, &statusWord, driver);
                reshaded |= status == 0;
            }
            progress.End();
        }
        RlIIRModelStateCommit(o, reshaded, status, false);
        LiShadingTerminateImage(0);
        if (m->cacheOutput == 3)
            LiScreenBufferDisplay(o->cacheBuffer);
    } else if (o->current) {
        RlIIRModelStateCommit(o, false, status, false);
    }
    if (installed)
        if (LtStatus removed = RlIIRHooksRemove(); removed && !status)
            status = removed;
    LiScreenBufferSet(remembered);
    if (remembered && remembered != o->cacheBuffer)
        status |= LiScreenBufferCopyContents(remembered, o->cacheBuffer) & 2;
    if (LtStatus restored = kept.Restore(); restored && !status)
        status = restored;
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
    if (capturing) {
        status = RlIIRModelStateTakeReference(o);
        if (!status)
            status = RlIIRViewRecord(o);
        if (!status)
            status = RlIIRHooksInstall(o, kRlIIRModeCapture);
    }
    const std::vector<RaisedGroup> raised =
        // Only terms kept per light group can leave a raised group's lights
        // out of the picture.
        capturing && !status && o->control3 ? RaiseSwitchedOffGroups() : std::vector<RaisedGroup>{};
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
