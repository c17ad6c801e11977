// The advanced renderer module (module 32, "lirenadv"): its entry, the
// renderer context, the controls of its two classes and of fragment
// merging, the fragment callbacks the shading services and the filter ask
// while the anti-aliased pass shades, the pass names, and the execute
// routine that runs a pass on the z-buffer or the A-buffer class.
#include "limemman.h"
#include "lirenadv.h"
#include "liview.h"
#include "rn_scan.h"

#include <cstring>

// Runs the module's passes one at a time on a single heap-allocated context. Initialise creates
// the context, both scan-line classes and the coverage mask table, and Terminate releases them.
// Execute turns a pass code into pass fields and shader entries, runs one class and then puts the
// shared engine state back. While that scan shades, the fragment callbacks read the current
// fragment from the same context, and the polygon pieces they clip are cached between calls. The
// kEntry table hands the routines to the render core; no pass runs before Initialise has succeeded
// in making both classes.
struct _LtShader;
LI_EXPORT _LtShader *LiBackgroundGet(void);
LI_EXPORT _LtShader *LiForegroundGet(void);
LI_EXPORT LtStatus LiShaderGetEntry(_LtShader *shader, LtNat32 code, LtData *out);

namespace
{

// Null before Initialise and after Terminate. The routines below test it before use, so a call
// outside that span ends early.
RlAdvancedContext *g_context = nullptr;

// Also the answer when there is no context or the value pointer is null, so it does not prove that
// the code itself is unknown.
constexpr LtStatus kUnknownControl = 0x12;
// Defaults of the merge and facing thresholds.
constexpr double kDefaultMergeThreshold = 0.99, kDefaultFacingThreshold = 0.0;
// The pass index before any pass has run, and the shader entries of the
// anti-aliased pass and of the others.
constexpr LtNat32 kFirstPassIndex = 3, kFullEntry = 3, kOtherEntry = 2;
// The view's polygon clipper and the destroyer of what it makes.
constexpr LtNat32 kClipperSlot = 0x90001, kClipFreeSlot = 0x90002;
// The ray-trace core's state setter and the render status word.
constexpr LtNat32 kRayStateSlot = 0x880009, kStatusWordControl = 0x10007;
// The build stamp of query 15.
constexpr LtNat32 kBuildStamp = 0x4017D7AD;

// planes and bounds run in parallel: bounds[i] is the limit for planes[i], and count is the length
// of both.
typedef void *(*ClipFunc)(void *primitive, void *polygon, const LtNat32 *planes, const double *bounds,
                          LtNat32 count);
// The second argument is the piece to destroy, the third the polygon it was cut from.
typedef LtStatus (*ClipFreeFunc)(void *primitive, void *polygon, void *source);
// The ray-trace core's limit of a ray kind: its nesting and its least
// weight, a double handed as its low and high words.
typedef LtStatus (*RayStateFunc)(LtNat32 kind, LtNat32 nesting, LtNat32 weightLow, LtNat32 weightHigh);

// The real signature is lost here, so a caller must cast back to the exact type before calling, as
// Execute does with RayStateFunc.
template <typename T>
LtFunc Fn(T f)
{
    return reinterpret_cast<LtFunc>(f);
}

// The clipped pieces of the fragment being shaded: the band of its scan
// line (kept while the line lasts) and the current pixel.
struct PixelPolygons
{
    RlFragment *fragment;
    void *primitive, *source;
    LtInt32 row;
    // The band is cut from source and the pixel from the band; both are owned by this record,
    // while primitive and source are borrowed.
    void *band, *pixel;
};
PixelPolygons g_pieces{};

// The pixel piece goes before the band because the destroyer is handed the band as the pixel's
// source.
void FreePieces()
{
    auto free = reinterpret_cast<ClipFreeFunc>(LiCallBackGet(kClipFreeSlot));
    if (free && g_pieces.pixel)
        free(g_pieces.primitive, g_pieces.pixel, g_pieces.band);
    if (free && g_pieces.band)
        free(g_pieces.primitive, g_pieces.band, g_pieces.source);
    // Clearing the record makes a second call harmless, which matters because Execute, Terminate
    // and the public routine may all call this.
    g_pieces = PixelPolygons{};
}

} // namespace

void RlFragmentPixelPolygonsFree(void)
{
    FreePieces();
}

namespace
{

const RlFragmentContext *Fragments()
{
    return g_context ? &g_context->aBuffer.fragments : nullptr;
}

// Clips in two stages: the polygon is cut to the scan line once, and that band is then cut to one
// column per call. Pixels along a line thus reuse the first cut.
void *FragmentPixelPolygon(void)
{
    const RlFragmentContext *f = Fragments();
    // Execute resets both fields around the scan, so a call outside shading gets null.
    if (!f || !f->fullPass || !f->current)
        return nullptr;
    auto clip = reinterpret_cast<ClipFunc>(LiCallBackGet(kClipperSlot));
    auto free = reinterpret_cast<ClipFreeFunc>(LiCallBackGet(kClipFreeSlot));
    const RlScanLineBand &b = RlScanLineStateGet().band;
    // Nothing is clipped without a destroyer at hand, since the pieces could not be released
    // later.
    if (!clip || !free || b.imageWidth <= 0 || b.imageHeight <= 0)
        return nullptr;
    // The fragment's owner points at the member a inside the polygon record; stepping back by that
    // member's offset yields the record itself. This holds only while owner is set to that member.
    auto *p = reinterpret_cast<RlAClassPolygon *>(reinterpret_cast<unsigned char *>(f->current->owner) -
                                                  offsetof(RlAClassPolygon, a));
    const LtInt32 row = RlScanLineStateGet().band.ymin + RlScanLineStateGet().line;
    // RlFragmentPixelResolve advances this counter after compositing a pixel, so during shading it
    // still names the pixel being shaded.
    const LtInt32 column = f->pixelColumn ? *f->pixelColumn : 0;
    // The cached band is good for one fragment on one row. A change of either, or an earlier clip
    // that gave null, starts afresh.
    if (g_pieces.fragment != f->current || g_pieces.row != row || !g_pieces.band) {
        FreePieces();
        g_pieces.fragment = f->current;
        g_pieces.primitive = p->engine.element;
        g_pieces.source = p->engine.polygon;
        g_pieces.row = row;
        // The bounds are fractions of the image height: row 120 of 480 gives 0.25 to about
        // 0.25208.
        const LtNat32 planes[2] = {2, 3};
        const double bounds[2] = {static_cast<double>(row) / b.imageHeight,
                                  static_cast<double>(row + 1) / b.imageHeight};
        g_pieces.band = clip(g_pieces.primitive, g_pieces.source, planes, bounds, 2);
        if (!g_pieces.band)
            return nullptr;
    }
    // The previous column's piece is released while its band still exists. If the band was just
    // renewed, the pixel is already null.
    if (g_pieces.pixel)
        free(g_pieces.primitive, g_pieces.pixel, g_pieces.band);
    const LtNat32 planes[2] = {0, 1};
    // Fractions of the width in the same way: column 320 of 640 gives 0.5 to 0.5015625.
    const double bounds[2] = {static_cast<double>(column) / b.imageWidth,
                              static_cast<double>(column + 1) / b.imageWidth};
    // The piece stays owned by the record and lasts until the next call or FreePieces, so the
    // caller must not free it.
    g_pieces.pixel = clip(g_pieces.primitive, g_pieces.band, planes, bounds, 2);
    return g_pieces.pixel;
}

void *FragmentPrimitive(void)
{
    const RlFragmentContext *f = Fragments();
    return f ? RlFragmentCurrentPrimitive(f) : nullptr;
}

double FragmentCoverage(void)
{
    const RlFragmentContext *f = Fragments();
    return f ? RlFragmentCurrentCoverage(f) : 0.0;
}

// With no fragment being shaded the status is still 0 and runs is left unwritten, so the caller
// should preset the array.
LtStatus FragmentSampleRuns(double *runs)
{
    const RlFragmentContext *f = Fragments();
    return f ? RlFragmentCurrentSampleRuns(f, runs) : 0;
}

// Accepts and ignores the limits, so that rayState is callable when no core has registered a
// setter.
LtStatus NoRayState(LtNat32, LtNat32, LtNat32, LtNat32)
{
    return 0;
}

// Fetches again the pointers that other modules provide. Initialise calls it once; it must run
// again whenever one of those registrations changes.
LtStatus Update()
{
    RlAdvancedContext *c = g_context;
    if (!c)
        return 0;
    LtData word{};
    // A failed query leaves null, which Execute tests before clearing the word.
    c->statusWord =
        LiControlGet(kStatusWordControl, &word) == 0 ? static_cast<LtNat32 *>(word.value.ptr) : nullptr;
    c->ambient = LiCallBackGet(0xC0011);
    c->rayState = LiCallBackGet(kRayStateSlot);
    if (!c->rayState)
        c->rayState = Fn(NoRayState);
    return 0;
}

LtStatus Terminate()
{
    RlAdvancedContext *c = g_context;
    if (!c)
        return 0;
    // The members are released before the block that holds them, and the global is cleared last so
    // that a later Initialise starts anew.
    FreePieces();
    RlCoverageMaskTableFree(&c->table);
    RlAdvancedClassesDestroy(c);
    LiDeallocate(c);
    g_context = nullptr;
    return 0;
}

LtStatus Initialise()
{
    if (g_context)
        return 0;
    auto *c = static_cast<RlAdvancedContext *>(LiAllocate(sizeof(RlAdvancedContext)));
    if (!c)
        return kRlRenderNoMemory;
    std::memset(c, 0, sizeof *c);
    // Published before Update runs, because Update works on the global and would do nothing if it
    // were null.
    g_context = c;
    c->mergeThreshold = kDefaultMergeThreshold;
    c->facingThreshold = kDefaultFacingThreshold;
    c->passIndex = kFirstPassIndex;
    // Index 0 of each pair is the start and index 1 the reload, the layout ControlGet and
    // ControlSet compute.
    for (auto &counter : c->interrupt)
        counter[0] = counter[1] = 1;
    LtStatus status = Update();
    // The statuses are ORed, so the later steps run even after a failure. Zero means that all
    // succeeded; two different failures may blend into a value that is neither code.
    status |= RlABufferClassCreate(c);
    status |= RlZBufferClassCreate(c);
    status |= RlCoverageMaskTableBuild(&c->table);
    for (int k = 0; k < 2; ++k) {
        LtScanLineClass cls = k == 0 ? c->zClass : c->aClass;
        const LtData start = RlDataNat32(c->interrupt[k][0]), reload = RlDataNat32(c->interrupt[k][1]);
        LiScanLineSetControl(cls, kRlScanLineInterruptStart, &start);
        LiScanLineSetControl(cls, kRlScanLineInterruptReload, &reload);
    }
    return status;
}

// Drops a scene shader that has no entry of the pass's number.
void *WithEntry(_LtShader *shader, LtNat32 entry)
{
    if (!shader)
        return shader;
    LtData out{};
    // Both a zero status and a non-null entry are required. In the full pass, for example, a
    // shader without entry 3 is treated as absent.
    return LiShaderGetEntry(shader, entry, &out) == 0 && out.value.ptr ? shader : nullptr;
}

// Acts on the z-buffer class alone. Execute sets mode 1 for the simple pass and returns to mode 2
// after every pass.
LtStatus SetShadingMode(RlAdvancedContext *c, LtNat32 mode)
{
    const LtData v = RlDataNat32(mode, LtTypeEnum);
    return LiScanLineSetControl(c->zClass, kRlScanLineImageMode, &v);
}

LtStatus Execute(LtNat32 code)
{
    RlAdvancedContext *c = g_context;
    // Refused before any state is touched, so nothing needs undoing.
    if (!c || !c->zClass || !c->aClass)
        return 2;
    if (c->statusWord)
        *c->statusWord = 0;
    c->passCode = code;
    auto rayState = reinterpret_cast<RayStateFunc>(c->rayState);
    // The weight 1.0 as the core takes it, in two words.
    uint64_t one = 0;
    const double weight = 1.0;
    std::memcpy(&one, &weight, sizeof one);
    // 1.0 has the bits 0x3FF0000000000000, so high becomes 0x3FF00000 and low 0.
    const LtNat32 low = LtNat32(one), high = LtNat32(one >> 32);
    if (rayState)
        rayState(0, 1, low, high);
    switch (code) {
    case kRlAdvancedFull:
        c->fullPass = 1;
        c->passIndex = 3;
        c->entryNumber = kFullEntry;
        break;
    case kRlAdvancedShadowMap:
        c->passIndex = 2;
        break;
    case kRlAdvancedSimple:
        c->passIndex = 4;
        SetShadingMode(c, 1);
        break;
    default:
        c->passIndex = 1;
        break;
    }
    // Of the codes, just the full pass keeps the values its case has set; the others share entry
    // 2.
    if (code != kRlAdvancedFull) {
        c->fullPass = 0;
        c->entryNumber = kOtherEntry;
    }
    // entryNumber must be settled by now, as it decides which scene shaders survive.
    c->background = WithEntry(LiBackgroundGet(), c->entryNumber);
    c->foreground = WithEntry(LiForegroundGet(), c->entryNumber);
    c->aBuffer.fragments.current = nullptr;
    c->aBuffer.fragments.fullPass = false;
    c->aBuffer.fragments.backgroundInUse = false;
    c->shadow = code == kRlAdvancedShadowMap;

    // A shadow map's line holds one double per pixel; its buffer keeps at
    // least the room of the output format, which the driver's scan-line
    // routine reads when no caller catches the lines.
    RlScanLineState &engine = RlScanLineStateGet();
    const LtNat32 savedBytes = engine.bytesPerPixel;
    // With a 4-byte format and 8-byte doubles the size is raised to 8 for this scan; a format
    // already that wide keeps its size.
    if (c->shadow && engine.bytesPerPixel < sizeof(double))
        engine.bytesPerPixel = sizeof(double);
    const LtData none{};
    LiProgress(RlRenderProgressCode(kRlAdvancedModule, c->passIndex, kRlRenderProgressBegin), &none);
    LtStatus status = LiScanLineExecute(code == kRlAdvancedFull ? c->aClass : c->zClass);
    // The engine state is shared beyond this pass, so the saved size returns whatever status the
    // scan gave.
    engine.bytesPerPixel = savedBytes;
    c->shadow = false;
    // The piece cache is keyed by fragment address, which a later pass could use again for another
    // fragment, so nothing may outlive the scan.
    FreePieces();
    const LtStatus restored = SetShadingMode(c, 2);
    LiProgress(RlRenderProgressCode(kRlAdvancedModule, c->passIndex, kRlRenderProgressEnd), &none);
    // The value 2 differs from the 1 and 0 that a running pass sets, and so marks that none is
    // running.
    c->fullPass = 2;
    c->passCode = 0;
    c->aBuffer.fragments.fullPass = false;
    c->aBuffer.fragments.current = nullptr;
    if (rayState)
        rayState(0, 0, low, high);
    return status | restored;
}

LtStatus ControlGet(LtNat32 code, LtData *out)
{
    RlAdvancedContext *c = g_context;
    if (!c || !out)
        return kUnknownControl;
    switch (code) {
    case kRlAdvancedZBufferInterruptStart:
    case kRlAdvancedZBufferInterruptReload:
    case kRlAdvancedABufferInterruptStart:
    case kRlAdvancedABufferInterruptReload: {
        // Relies on the four codes being consecutive in the order of the cases: the last gives k =
        // 3, hence interrupt[1][1], the A-buffer reload.
        const LtNat32 k = code - kRlAdvancedZBufferInterruptStart;
        *out = RlDataNat32(c->interrupt[k / 2][k % 2]);
        return 0;
    }
    case kRlAdvancedMergeThreshold:
        *out = RlDataReal(c->mergeThreshold, LtTypeFloat);
        return 0;
    case kRlAdvancedFacingThreshold:
        *out = RlDataReal(c->facingThreshold, LtTypeFloat);
        return 0;
    default:
        return kUnknownControl;
    }
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlAdvancedContext *c = g_context;
    if (!c || !value)
        return kUnknownControl;
    switch (code) {
    case kRlAdvancedZBufferInterruptStart:
    case kRlAdvancedZBufferInterruptReload:
    case kRlAdvancedABufferInterruptStart:
    case kRlAdvancedABufferInterruptReload: {
        const LtNat32 k = code - kRlAdvancedZBufferInterruptStart;
        // Kept in the context for ControlGet and also passed to the class, which holds its own
        // setting.
        c->interrupt[k / 2][k % 2] = value->value.n32;
        const LtData v = RlDataNat32(value->value.n32);
        return LiScanLineSetControl(k / 2 == 0 ? c->zClass : c->aClass,
                                    k % 2 ? kRlScanLineInterruptReload : kRlScanLineInterruptStart, &v);
    }
    case kRlAdvancedMergeThreshold:
        // Read as a double without checking the type tag or range.
        c->mergeThreshold = value->value.d;
        return 0;
    case kRlAdvancedFacingThreshold:
        c->facingThreshold = value->value.d;
        return 0;
    default:
        return kUnknownControl;
    }
}

// The routines can be fetched but not replaced. A set request is refused and leaves *value alone;
// a fetch of an unknown code is refused and stores null.
LtStatus CallBack(int set, LtNat32 code, LtFunc *value)
{
    if (!value)
        return kRlRenderRefused;
    LtFunc routine = nullptr;
    switch (code) {
    case kRlAdvancedFragmentPixelPolygon:
        routine = Fn(FragmentPixelPolygon);
        break;
    case kRlAdvancedFragmentPrimitive:
        routine = Fn(FragmentPrimitive);
        break;
    case kRlAdvancedFragmentCoverage:
        routine = Fn(FragmentCoverage);
        break;
    case kRlAdvancedFragmentSampleRuns:
        routine = Fn(FragmentSampleRuns);
        break;
    default:
        break;
    }
    if (set || !routine) {
        if (!set)
            *value = nullptr;
        return kRlRenderRefused;
    }
    *value = routine;
    return 0;
}

// The index arrives as a number carried in a pointer and is never dereferenced.
const char *PassName(void *index)
{
    switch (reinterpret_cast<uintptr_t>(index)) {
    case 1:
        // Two passes share index 1, so the pass code decides. Execute clears that code after
        // sending its end-of-pass progress, so begin and end see the same name.
        return g_context && g_context->passCode == kRlAdvancedIntermediate ? "Intermediate" : "Preview";
    case 2:
        return "Shadow Map";
    case 3:
        return "Full";
    case 4:
        return "Simple";
    default:
        return nullptr;
    }
}

// The initialisers go by position and must follow the field order of RlRenderModuleEntry. The
// version stands both as numbers and in the banner text; change them together.
const RlRenderModuleEntry kEntry = {kRlAdvancedModule,
                                    "lirenadv",
                                    RlRenderVersionCode(7, 41, 25),
                                    RL_RENDER_BANNER("7.41.25"),
                                    kBuildStamp,
                                    kRlRenderQueriesAll,
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Update,
                                    CallBack,
                                    PassName};

} // namespace

RlAdvancedContext *RlAdvancedContextGet()
{
    return g_context;
}

LtStatus LiEntryAdvancedRenderer(LtNat32 query, LtData *answer)
{
    return RlRenderEntryAnswer(&kEntry, query, answer);
}
