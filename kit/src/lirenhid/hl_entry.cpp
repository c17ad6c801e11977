// The hidden-line renderer's module entry, its controls and callback
// slots, initialise, start and terminate, both passes, the pipeline that
// strings the stages together, progress and the interrupt test.
#include "hl_state.h"

#include "ligeom.h"
#include "limemman.h"
#include "liview.h"
#include "rn_frame.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{

// The one state the whole module shares. It is null before Initialise and after Terminate. The
// controls, CallBack, Start and Execute test for that; the pass and the reporting helpers use it
// untested, so they may run only in between.
RlHiddenLineState *g_state = nullptr;

// Paired by index with the sizes array in Initialise: both must keep the same length and order.
constexpr LtNat32 kFreeListIds[5] = {0x190001, 0x190003, 0x190004, 0x190005, 0x190006};
constexpr LtNat32 kMaxSubdivision = 32;
constexpr LtNat32 kPolygonDataProperty = 530, kEdgeDataProperty = 777;
// The geometry operators' module, their interpenetration pass and the
// driver module.
constexpr LtNat32 kOperatorsModule = 22, kInterpenetration = 0x160002;
constexpr LtNat32 kGeometryOutputModule = 13, kGeometryOutputControl = 0xD0004,
                  kGeometryOutputBits = 0x3F0000;
// Progress events.
constexpr LtNat32 kProgressBegin = 0x190003, kProgressFraction = 0x190005, kProgressEnd = 0x190009;

// Called from Initialise only, on a state already filled with zeros, so a field not set here
// starts at zero. Run never calls it, and so the host's control settings carry over from one run
// to the next.
void Defaults(RlHiddenLineState *s)
{
    s->edgeMask = 0x206;
    s->outputMask = 8;
    s->depthTolerance = 1e-10;
    s->reportPrimitive = s->reportEdge = s->intersections = 0;
    s->facingTolerance = 1e-4;
    s->parameters = 0;
    s->silhouetteOffset = 1e-4;
    s->continuous = 0;
    s->chainTolerance = 1e-5;
    s->dropSubpixel = 0;
    s->removeDuplicates = s->removeOverlaps = 1;
    s->silhouetteTolerance = 1e-10;
    s->chainRadius2 = s->overlapSlack2 = s->chainRadius4 = s->overlapSlack4 = 0;
    s->worldOutput = s->classifyAll = s->segmentWorld = 0;
    s->planeTolerance = 0;
    s->progressStep = 1;
    s->progressDetail = 0;
    s->excludeMask = 0;
    s->keepGrid = 0;
    s->extraContents = nullptr;
    s->polygonOrder = 0;
    s->expandWhole = 1;
    s->maxDepth = 14;
    s->crossingLeaf = 4;
    s->visibilityLeafSpans = 4;
    s->visibilityLeafPolygons = 2;
}

// Fetches the driver callbacks and the status word again. Without a state it does nothing and
// still returns 0. Besides the module entry, Initialise and Run call it.
LtStatus Start()
{
    RlHiddenLineState *s = g_state;
    if (!s)
        return 0;
    RlHlDriver &d = s->driver;
    RlLineDriverFetch(d);
    // These two are set after the fetch, so that filling the table cannot overwrite them.
    d.edgeFlag = RlDriverCallBackOf<kRlDrvEdgeFlag>();
    d.edgeGeometry = RlDriverCallBackOf<kRlDrvEdgeGeometry>();
    s->statusWord = RlLineStatusWord();
    return 0;
}

// Keeps pointers to the view's data, not copies, so the fields follow whatever the view holds
// there. The status gathers the bits of all seven queries, and one that fails does not stop the
// others.
LtStatus ViewData(RlHiddenLineState *s)
{
    LtStatus status = 0;
    LtData v{};
    status |= LiViewParamGet(12, &v);
    s->resolution = static_cast<const LtNat32 *>(v.value.ptr);
    status |= LiViewParamGet(9, &v);
    s->imageRectangle = static_cast<const LtNat32 *>(v.value.ptr);
    status |= LiViewParamGet(1, &v);
    s->viewBox = static_cast<const double *>(v.value.ptr);
    status |= LiViewParamGet(6, &v);
    s->worldToScreen = static_cast<const double *>(v.value.ptr);
    status |= LiViewParamGet(19, &v);
    s->viewDirection = static_cast<const double *>(v.value.ptr);
    status |= LiViewParamGet(4, &v);
    s->viewer = static_cast<const double *>(v.value.ptr);
    status |= LiViewParamGet(11, &v);
    s->projection = static_cast<const int32_t *>(v.value.ptr);
    return status;
}

LtStatus Initialise()
{
    // A repeated initialise succeeds without touching the existing state, so controls and
    // callbacks already set survive it.
    if (g_state)
        return 0;
    void *memory = LiAllocate(sizeof(RlHiddenLineState));
    if (!memory)
        return 2;
    // No constructor runs on the state, so each of its members must be valid as zero bytes. The
    // scene does need construction, which is why it is allocated apart and built with placement
    // new below.
    std::memset(memory, 0, sizeof(RlHiddenLineState));
    RlHiddenLineState *s = static_cast<RlHiddenLineState *>(memory);
    // Start reads the state through this pointer, so it must be set before that call.
    g_state = s;
    Defaults(s);
    // The view's data is taken again at every run: a host that makes its
    // view after the kit starts must still get the module.
    ViewData(s);
    LtStatus status = Start();
    // The element size of each free list, in the order of kFreeListIds. The third, for example,
    // holds four doubles, 32 bytes.
    const size_t sizes[5] = {16, 16, 4 * sizeof(double), 8 * sizeof(void *),
                             4 * sizeof(double) + sizeof(void *)};
    for (int i = 0; i < 5; ++i) {
        s->freeLists[i] = LiFreeListCreate(kFreeListIds[i], LtNat32(sizes[i]));
        if (!s->freeLists[i])
            return status | 2;
    }
    char name[64];
    // The property number is part of the declared name, here "lirenhid:hl_data:530". The same
    // number is the fallback further down when the declaration returns 0.
    std::snprintf(name, sizeof name, "lirenhid:%s:%d", "hl_data", int(kPolygonDataProperty));
    s->polygonProperty = LiPolygonDeclareProperty(name, LtTypeGenericPtr, 1);
    std::snprintf(name, sizeof name, "lirenhid:%s:%d", "hl_data", int(kEdgeDataProperty));
    s->edgeProperty = LiEdgeDeclareProperty(name, LtTypeGenericPtr, 1);
    // A second initialise after terminate finds the names declared.
    if (!s->polygonProperty)
        s->polygonProperty = kPolygonDataProperty;
    if (!s->edgeProperty)
        s->edgeProperty = kEdgeDataProperty;
    void *scene = LiAllocate(sizeof(RlHlScene));
    if (!scene)
        return status | 6;
    // Built inside memory from LiAllocate, so delete must not be used on it: Terminate calls the
    // destructor by hand and then gives the memory back.
    s->scene = new (scene) RlHlScene();
    return status;
}

LtStatus Terminate()
{
    RlHiddenLineState *s = g_state;
    if (!s)
        return 0;
    // The scene and the lists are reached through the state, so the state's own memory goes last.
    // The scene pointer is null when Initialise stopped before making it.
    if (s->scene) {
        s->scene->~RlHlScene();
        LiDeallocate(s->scene);
    }
    // Entries can be null when Initialise failed partway through the lists.
    for (RlFreeList *list : s->freeLists)
        if (list)
            LiFreeListDestroy(list);
    LiDeallocate(s);
    // With the pointer cleared, a second terminate returns at once and a later Initialise builds a
    // fresh state.
    g_state = nullptr;
    return 0;
}

// Two separate ranges: 29 codes from 0x190001 and 5 from 0x190064. A new control needs its code
// admitted here as well as a case in both ControlGet and ControlSet, since both ask this test
// first.
bool ControlIsKnown(LtNat32 code)
{
    return (code >= 0x190001 && code <= 0x19001D) || (code >= 0x190064 && code <= 0x190068);
}

LtStatus ControlGet(LtNat32 code, LtData *out)
{
    RlHiddenLineState *s = g_state;
    if (!s || !out || !ControlIsKnown(code))
        return kRlHlUnknown;
    auto boolean = [&](LtBoolean b) { *out = RlDataNat32(b ? 1 : 0, LtTypeBoolean); };
    auto bits = [&](LtNat32 v) { *out = RlDataNat32(v, LtTypeBitfield); };
    // Reals are answered as doubles unless the caller names another type; only the chain tolerance
    // does, and goes out as a float.
    auto real = [&](double v, LtNat32 type = LtTypeDouble) { *out = RlDataReal(v, type); };
    // The signed value travels through the unsigned field with its bits unchanged, and ControlSet
    // converts it back the same way, so negative values survive the round trip.
    auto integer = [&](LtInt32 v) { *out = RlDataNat32(LtNat32(v), LtTypeInt32); };
    auto natural = [&](LtNat32 v) { *out = RlDataNat32(v, LtTypeNat32); };
    switch (code) {
    case 0x190001:
        bits(s->edgeMask);
        break;
    case 0x190002:
        bits(s->outputMask);
        break;
    case 0x190003:
        real(s->depthTolerance);
        break;
    case 0x190004:
        boolean(s->reportPrimitive);
        break;
    case 0x190005:
        boolean(s->reportEdge);
        break;
    case 0x190006:
        boolean(s->intersections);
        break;
    case 0x190007:
        real(s->facingTolerance);
        break;
    case 0x190008:
        boolean(s->parameters);
        break;
    case 0x190009:
        real(s->silhouetteOffset);
        break;
    case 0x19000A:
        boolean(s->continuous);
        break;
    case 0x19000B:
        real(s->chainTolerance, LtTypeFloat);
        break;
    case 0x19000C:
        boolean(s->dropSubpixel);
        break;
    case 0x19000D:
        boolean(s->removeDuplicates);
        break;
    case 0x19000E:
        boolean(s->removeOverlaps);
        break;
    case 0x19000F:
        real(s->silhouetteTolerance);
        break;
    case 0x190010:
        integer(s->chainRadius2);
        break;
    case 0x190011:
        integer(s->overlapSlack2);
        break;
    case 0x190012:
        integer(s->chainRadius4);
        break;
    case 0x190013:
        integer(s->overlapSlack4);
        break;
    case 0x190014:
        boolean(s->worldOutput);
        break;
    case 0x190015:
        boolean(s->classifyAll);
        break;
    case 0x190016:
        boolean(s->segmentWorld);
        break;
    case 0x190017:
        real(s->planeTolerance);
        break;
    case 0x190018:
        real(s->progressStep);
        break;
    case 0x190019:
        boolean(s->progressDetail);
        break;
    case 0x19001A:
        bits(s->excludeMask);
        break;
    case 0x19001B:
        boolean(s->keepGrid);
        break;
    case 0x19001C:
        *out = RlDataPointer(s->extraContents);
        break;
    case 0x19001D:
        boolean(s->polygonOrder);
        break;
    case 0x190064:
        boolean(s->expandWhole);
        break;
    case 0x190065:
        natural(s->maxDepth);
        break;
    case 0x190066:
        natural(s->crossingLeaf);
        break;
    case 0x190067:
        natural(s->visibilityLeafSpans);
        break;
    case 0x190068:
        natural(s->visibilityLeafPolygons);
        break;
    default:
        return kRlHlUnknown;
    }
    return 0;
}

// The code alone decides which member of the value is used; the type tag is not looked at. The
// caller must therefore fill the member that fits the control: n32 for flags, masks and counts, d
// for reals, ptr for the extra contents.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlHiddenLineState *s = g_state;
    if (!s || !value || !ControlIsKnown(code))
        return kRlHlUnknown;
    const LtNat32 n = value->value.n32;
    const double d = value->value.d;
    // Any non-zero number counts as true.
    const LtBoolean b = n != 0;
    switch (code) {
    case 0x190001:
        s->edgeMask = n;
        break;
    case 0x190002:
        s->outputMask = n;
        break;
    case 0x190003:
        s->depthTolerance = d;
        // The silhouette tolerance is pulled up to the depth tolerance but never down. With the
        // defaults, setting the depth to 1e-6 lifts the silhouette from 1e-10 to 1e-6, and setting
        // the depth back leaves it there. A host that wants a smaller silhouette tolerance must
        // set it after the depth tolerance.
        if (d > s->silhouetteTolerance)
            s->silhouetteTolerance = d;
        break;
    case 0x190004:
        s->reportPrimitive = b;
        break;
    case 0x190005:
        s->reportEdge = b;
        break;
    case 0x190006:
        s->intersections = b;
        break;
    case 0x190007:
        s->facingTolerance = d;
        break;
    case 0x190008:
        s->parameters = b;
        break;
    case 0x190009:
        s->silhouetteOffset = d;
        break;
    case 0x19000A:
        s->continuous = b;
        break;
    case 0x19000B:
        s->chainTolerance = d;
        break;
    case 0x19000C:
        s->dropSubpixel = b;
        break;
    case 0x19000D:
        s->removeDuplicates = b;
        break;
    case 0x19000E:
        s->removeOverlaps = b;
        break;
    case 0x19000F:
        s->silhouetteTolerance = d;
        break;
    case 0x190010:
        s->chainRadius2 = LtInt32(n);
        break;
    case 0x190011:
        s->overlapSlack2 = LtInt32(n);
        break;
    case 0x190012:
        s->chainRadius4 = LtInt32(n);
        break;
    case 0x190013:
        s->overlapSlack4 = LtInt32(n);
        break;
    case 0x190014:
        s->worldOutput = b;
        break;
    case 0x190015:
        s->classifyAll = b;
        break;
    case 0x190016:
        s->segmentWorld = b;
        break;
    case 0x190017:
        s->planeTolerance = d;
        break;
    case 0x190018:
        s->progressStep = d;
        break;
    case 0x190019:
        s->progressDetail = b;
        break;
    case 0x19001A:
        s->excludeMask = n;
        break;
    case 0x19001B:
        s->keepGrid = b;
        break;
    case 0x19001C:
        // Only the pointer is kept, and ControlGet hands the same one back; what it points to
        // stays the caller's.
        s->extraContents = value->value.ptr;
        break;
    case 0x19001D:
        s->polygonOrder = b;
        break;
    case 0x190064:
        s->expandWhole = b;
        break;
    // Subdivision deeper than 32 levels buys nothing and could exhaust the
    // stack: larger depths are taken as 32.
    case 0x190065:
        s->maxDepth = n > kMaxSubdivision ? kMaxSubdivision : n;
        break;
    case 0x190066:
        s->crossingLeaf = n;
        break;
    case 0x190067:
        s->visibilityLeafSpans = n;
        break;
    case 0x190068:
        s->visibilityLeafPolygons = n;
        break;
    default:
        return kRlHlUnknown;
    }
    return 0;
}

// Stores a callback when set is non-zero and otherwise reads the slot into the caller's variable.
// Codes 0x190001 to 0x19000A are taken, except 0x190007, which is refused and leaves its slot
// unused.
LtStatus CallBack(int set, LtNat32 code, LtFunc *value)
{
    RlHiddenLineState *s = g_state;
    if (!s || !value || code < 0x190001 || code > 0x19000A || code == 0x190007)
        return 2;
    // The slot index is the code less 0x190001, so 0x190003 is slot 2. The output functions find
    // their callbacks with the same subtraction, so the base must stay the same in both places.
    LtFunc &slot = s->slots[code - 0x190001];
    if (set)
        slot = *value;
    else
        *value = slot;
    return 0;
}

// The argument is a small number carried in a pointer and is never dereferenced. The values match
// the style Run stores, 1 for plain and 2 for continuous; others have no name.
const char *PassName(void *process)
{
    switch (reinterpret_cast<uintptr_t>(process)) {
    case 1:
        return "Hidden Line";
    case 2:
        return "Continuous Hidden Line";
    default:
        return nullptr;
    }
}

void Progress(LtNat32 event, const LtData *value)
{
    RlHiddenLineState *s = g_state;
    // The shift binds before the or, so the style lands in the second byte of the event: style 2
    // with 0x190003 gives 0x190203.
    LiProgress(s->style << 8 | event, value);
}

LtStatus Run();

LtStatus Execute(LtNat32 code)
{
    RlHiddenLineState *s = g_state;
    if (!s)
        return 2;
    // This pass does not force the plain style: Run looks at the continuous control, so a host
    // that has set it gets the continuous style here too.
    if (code == kRlHiddenLinePass)
        return Run();
    if (code != kRlHiddenLineContinuousPass)
        return kRlHlUnknown;
    LtData on = RlDataNat32(1, LtTypeBoolean), off = RlDataNat32(0, LtTypeBoolean);
    LiControlSet(LI_CONTROL_HL_CONTINUOUS, &on);
    // The status is held back until the control is off again, so a failed or interrupted run turns
    // it off as well.
    const LtStatus status = Run();
    LiControlSet(LI_CONTROL_HL_CONTINUOUS, &off);
    return status;
}

// Gives back a primitive an expansion made (nothing for the others).
void ContractMember(void *data)
{
    LiPrimitiveContract(static_cast<_LtPrimitive *>(data));
}

// Frees everything a run made: the scene's arrays and the expansions.
void Release(RlHlScene &scene)
{
    // Inner expansions first: each list gives back the members its
    // expansion made.
    for (auto it = scene.expanded.rbegin(); it != scene.expanded.rend(); ++it)
        LiGenericReferenceDestroy(reinterpret_cast<RlGenericReference *>(*it), ContractMember);
    // Comes after the loop, which still needs the list of expansions. The scene object itself
    // stays for the next run.
    scene.Clear();
    LiSystemPurge();
}

// The common way out for a stage that failed, was interrupted or left nothing to draw; in the last
// case the status is 0. It ends the stage, frees the scene and closes the image, then returns the
// status unchanged. The caller must say truly whether the image has been begun.
LtStatus FailureExit(LtNat32 stage, LtStatus status, bool imageBegun)
{
    RlHiddenLineState *s = g_state;
    RlHiddenLineStageReport(stage, 101, status);
    RlHiddenLineStageReport(7, -1, status);
    Release(*s->scene);
    // The driver gets a begin before its end even when the run stopped before any drawing, so the
    // calls stay paired.
    if (!imageBegun)
        RlHiddenLineImageBegin();
    RlHiddenLineImageEnd();
    RlHiddenLineStageReport(7, 101, status);
    return status;
}

bool InterruptBit()
{
    RlHiddenLineState *s = g_state;
    // Without a status word there is no bit to look at, and the answer is no.
    return s->statusWord && (*s->statusWord & kRlHlInterrupted);
}

// Stages 5 and 6 of the continuous style: the segments into the endpoint
// grid, the image begun, the chains and hatch lines drawn, the grid
// released. The image is begun whatever happened, so that the caller's
// exit closes it.
LtStatus Continuous(RlHlScene &scene)
{
    RlHiddenLineState *s = g_state;
    RlHiddenLineStageReport(5, -1, 0);
    LtStatus status = RlHiddenLineSegmentsBegin(scene);
    // Bit 2 from the grid's setup means nothing can be filed. Other bits are only carried along in
    // the status.
    if (!(status & 2)) {
        if (!scene.visible.empty())
            status |= RlHiddenLineSegmentsProcess(scene, scene.visible);
        // Hidden segments are filed after the visible ones, and only when hidden lines are wanted
        // in the output or everything is to be classified.
        if (!(status & kRlHlInterrupted) && (s->classifyAll || (s->outputMask & kRlHlHidden)) &&
            !scene.hidden.empty())
            status |= RlHiddenLineSegmentsProcess(scene, scene.hidden);
    }
    // An interruption may show only in the status word. Copying it into the status here makes the
    // chain output below skip itself and lets Run see it.
    if (InterruptBit())
        status |= kRlHlInterrupted;
    RlHiddenLineStageReport(5, 101, status);
    RlHiddenLineStageReport(6, -1, status);
    RlHiddenLineImageBegin();
    if (!(status & (kRlHlInterrupted | 2)))
        status |= RlHiddenLineChainsOutput(scene);
    if (InterruptBit())
        status |= kRlHlInterrupted;
    // Reached on every path, including failure and interruption, so the endpoint grid does not
    // outlive the stage.
    RlHiddenLineSegmentsEnd(scene);
    RlHiddenLineStageReport(6, 101, status);
    return status;
}

LtStatus Run()
{
    RlHiddenLineState *s = g_state;
    RlHlScene &scene = *s->scene;
    // Driver callbacks or a status word that changed since the last run take effect here.
    Start();
    s->missingCallback = false;
    RlHiddenLineStageReport(0, -1, 0);
    // Fixes the style for the whole run. Output and progress read this field, not the control, and
    // Progress needs it before its first event.
    s->style = s->continuous ? 2 : 1;
    LtData none{};
    Progress(kProgressBegin, &none);
    // An interruption left over from an earlier run would otherwise stop this one at its first
    // test.
    if (s->statusWord)
        *s->statusWord = 0;
    // Notify sends edge flags only when they differ from the last ones, so this makes the first
    // non-zero flags of the run go out.
    s->lastEdgeFlags = 0;
    LtStatus status = LiViewEvaluate(nullptr);
    // Only bit 2 ends the run here; other bits from the view let it go on.
    if (status & 2) {
        RlHiddenLineStageReport(7, -1, status);
        RlHiddenLineStageReport(7, 101, status);
        return status;
    }
    ViewData(s);
    if (s->driver.imageType)
        s->driver.imageType(1);
    // Without a view box the window becomes 0, 1, 0, 1: even entries take 0 and odd ones 1.
    for (int k = 0; k < 4; ++k)
        s->window[k] = s->viewBox ? s->viewBox[k] : (k % 2 ? 1.0 : 0.0);
    RlHiddenLineStageReport(0, 101, 0);
    RlHiddenLineStageReport(1, -1, 0);
    LtReference *list = LiPrimitiveListGet();
    if (!list) {
        RlHiddenLineImageBegin();
        RlHiddenLineImageEnd();
        return status;
    }
    const LtStatus viewStatus = status;
    // The geometry output module's control is set for the preparation and
    // put back after it.
    LtData saved{};
    // True only when the module is running and its present value could be read, so the restore
    // after the preparation never writes a value that was not saved.
    const bool geometryOutput = LiModuleIsInitialised(kGeometryOutputModule, 0) == 0 &&
                                LiControlGet(kGeometryOutputControl, &saved) == 0;
    if (geometryOutput) {
        LtData bits = RlDataNat32(kGeometryOutputBits, LtTypeBitfield);
        LiControlSet(kGeometryOutputControl, &bits);
    }
    status = RlHiddenLinePrepare(list, scene);
    if (geometryOutput)
        LiControlSet(kGeometryOutputControl, &saved);
    // The interpenetration pass works on the current primitive list, so the prepared primitives
    // are made current for the call.
    if (s->intersections && LiModuleIsInitialised(kOperatorsModule, 0) == 0) {
        LtReference *prepared = nullptr;
        std::vector<LtPrimitive> leaves;
        for (const RlHlPrimitive &p : scene.primitives)
            leaves.push_back(p.primitive);
        if (!leaves.empty())
            prepared = LiPrimitiveListCreate(LtNat32(leaves.size()), leaves.data());
        if (prepared) {
            LiPrimitiveListSet(prepared);
            LiExecute(kInterpenetration);
            // The host's list must be current again before the temporary one is destroyed, or the
            // current list would refer to something already gone.
            LiPrimitiveListSet(list);
            LiPrimitiveReferenceDestroy(prepared, 0);
        }
    }
    // A status from the stage wins over the interrupt bit. With neither, an empty scene leaves
    // through the same exit with status 0 and an empty image. The two stages that follow use the
    // same pattern.
    if (status || InterruptBit() || scene.primitives.empty())
        return FailureExit(1, status ? status : (InterruptBit() ? kRlHlInterrupted : 0), false);
    RlHiddenLineStageReport(1, 101, 0);
    RlHiddenLineStageReport(2, -1, 0);
    status = RlHiddenLineBuildEdges(scene);
    if (status || InterruptBit() || scene.edges.empty())
        return FailureExit(2, status ? status : (InterruptBit() ? kRlHlInterrupted : 0), false);
    RlHiddenLineStageReport(2, 101, 0);
    RlHiddenLineStageReport(3, -1, 0);
    status = RlHiddenLineCrossings(scene);
    // After a failed or interrupted crossing step no spans are made, and the test below ends the
    // run.
    if (!status && !InterruptBit())
        status = RlHiddenLineMakeSpans(scene);
    if (status || InterruptBit() || scene.spans.empty())
        return FailureExit(3, status ? status : (InterruptBit() ? kRlHlInterrupted : 0), false);
    RlHiddenLineStageReport(3, 101, 0);
    // The continuous style begins the image once its segments are filed.
    const bool continuous = s->style == 2;
    // The plain style draws during stage 4 and needs an open image by then. In the continuous
    // style that stage only collects segments.
    if (!continuous)
        RlHiddenLineImageBegin();
    RlHiddenLineStageReport(4, -1, 0);
    LtStatus visibility = 0;
    // These edges skip the visibility test and are put out directly as hidden.
    if (!scene.noTest.empty())
        visibility = RlHiddenLineOutputFlagged(scene);
    if (!scene.spans.empty())
        visibility |= RlHiddenLineVisibility(scene);
    if (InterruptBit() && !(visibility & kRlHlInterrupted))
        visibility |= kRlHlInterrupted;
    // The last argument follows from the style: by now only the plain style has begun its image.
    if (visibility & (kRlHlInterrupted | 2))
        return FailureExit(4, visibility, !continuous);
    RlHiddenLineStageReport(4, 101, visibility);
    if (continuous) {
        const LtStatus chained = Continuous(scene);
        visibility |= chained;
        // Continuous begins the image on every path, hence the fixed true.
        if (chained & (kRlHlInterrupted | 2))
            return FailureExit(6, visibility, true);
    }
    RlHiddenLineImageEnd();
    RlHiddenLineStageReport(7, -1, visibility);
    Release(scene);
    RlHiddenLineStageReport(7, 101, visibility);
    Progress(kProgressEnd, &none);
    // The output functions set this flag when the driver lacks one of the line callbacks. The run
    // still completes, but its status then carries the refused bit.
    if (s->missingCallback)
        visibility |= kRlHlRefused;
    (void)viewStatus;
    return visibility;
}

constexpr LtNat32 kBuildTime = 0x4164E19E;

// The fields are filled by position, so their order must follow the structure's, with ControlSet
// ahead of ControlGet. The functions are local to this unit and the host reaches them through this
// table.
const RlRenderModuleEntry kEntry = {kRlHiddenLineModule,
                                    "lirenhid",
                                    RlRenderVersionCode(7, 48, 38),
                                    RL_RENDER_BANNER("7.48.38"),
                                    kBuildTime,
                                    kRlRenderQueriesAll,
                                    ControlSet,
                                    ControlGet,
                                    Initialise,
                                    Execute,
                                    Terminate,
                                    Start,
                                    CallBack,
                                    PassName};

} // namespace

// Empties the scene but keeps it usable. The entries of expanded are merely dropped here, so
// Release has to destroy the expansions first or they would be lost.
void RlHlScene::Clear()
{
    primitives.clear();
    vertices.clear();
    points.clear();
    sideGoesOn.clear();
    polygons.clear();
    edges.clear();
    noTest.clear();
    spans.clear();
    segments.clear();
    arcs.clear();
    grid.Release();
    visible.clear();
    hidden.clear();
    hatchGroups.clear();
    expanded.clear();
    // clear() keeps a vector's capacity; these calls ask for the memory back, so that a large
    // scene does not hold it between runs.
    primitives.shrink_to_fit();
    vertices.shrink_to_fit();
    segments.shrink_to_fit();
    points.shrink_to_fit();
    sideGoesOn.shrink_to_fit();
    polygons.shrink_to_fit();
    edges.shrink_to_fit();
    noTest.shrink_to_fit();
    spans.shrink_to_fit();
    expanded.shrink_to_fit();
}

// Gives null outside Initialise and Terminate; the drawing functions that call it use the result
// without a test.
RlHiddenLineState *RlHiddenLineStateGet()
{
    return g_state;
}

// Polls the driver's interrupt callback and records a yes in the status word, so that later
// InterruptBit tests see it without asking again. With no callback only the status word decides.
LtStatus RlHiddenLineInterrupted()
{
    RlHiddenLineState *s = g_state;
    if (s->driver.interrupt && s->driver.interrupt() != 0) {
        if (s->statusWord)
            *s->statusWord |= kRlHlInterrupted;
        return kRlHlInterrupted;
    }
    return InterruptBit() ? kRlHlInterrupted : 0;
}

// Turns a position within a stage into a percentage of the whole run. A negative p means the stage
// begins, one above 100 that it ends, and anything between is the share done. Stages above 7 are
// ignored.
void RlHiddenLineStageReport(LtNat32 stage, double p, LtStatus status)
{
    RlHiddenLineState *s = g_state;
    // Start, running slope and end of each stage; the first column is the
    // continuous style's, the second the plain style's.
    static const double kStart[8][2] = {{0, 0},   {1, 1},       {5, 10},  {20, 40},
                                        {30, 60}, {49.5, 49.5}, {90, 90}, {100, 100}};
    // Percent of the run per percent of the stage. Half of stage 4 gives 30 + 0.195 * 50 = 39.75
    // in the continuous style and 60 + 0.39 * 50 = 79.5 in the plain one, which has no stages 5
    // and 6 and so ends stage 4 at 99.
    static const double kSlope[8][2] = {{0, 0},        {0.04, 0.09},   {0.15, 0.3},  {0.1, 0.2},
                                        {0.195, 0.39}, {0.405, 0.405}, {0.09, 0.09}, {0, 0}};
    static const double kEnd[8][2] = {{1, 1},     {5, 10},  {20, 40}, {30, 60},
                                      {49.5, 99}, {90, 90}, {99, 99}, {100, 100}};
    if (stage > 7)
        return;
    const int c = s->style == 2 ? 0 : 1;
    double d;
    // The beginning of stage 0 also resets the last percentage; otherwise the 100 left by the
    // previous run would hold back this run's reports.
    if (p < 0) {
        d = kStart[stage][c];
        if (stage == 0)
            s->lastPercent = 0;
    } else if (p > 100) {
        d = kEnd[stage][c];
    } else {
        d = stage == 0 ? 1 : kStart[stage][c] + kSlope[stage][c] * p;
    }
    // With progress detail on, a change of stage or status and the two ends of a stage are
    // reported however small the step.
    const bool forced =
        s->progressDetail && (stage != s->lastStage || status != s->lastStatus || p < 0 || p > 100);
    if (forced) {
        s->lastStage = stage;
        s->lastStatus = status;
        s->lastStagePercent = p < 0 ? 0 : p > 100 ? 100 : p;
    }
    // Otherwise a report waits until the value has grown by the progress step: with step 1 and 20
    // sent last, 20.6 is held back and 21 goes out. The last value changes only when something is
    // sent, so small advances add up. From 100 on nothing is held back.
    if (d >= s->lastPercent + s->progressStep || d >= 100 || forced) {
        const LtData value = RlDataReal(d);
        LiProgress(s->style << 8 | kProgressFraction, &value);
        s->lastPercent = d;
    }
}

void RlHiddenLineItemDone(LtNat32 stage)
{
    RlHiddenLineState *s = g_state;
    ++s->itemDone;
    // A total of zero reports nothing, which also avoids the division by zero. The share is cut to
    // a whole percent, so 1 of 3 gives 33. The counters are not reset here; the stage must set
    // them before its first item.
    if (s->itemTotal)
        RlHiddenLineStageReport(stage, double(int64_t(s->itemDone * 100 / s->itemTotal)), 0);
}

LtStatus LiEntryHiddenLine(LtNat32 query, LtData *answer)
{
    // Passes on the constant table and uses no state of its own, so it does not depend on
    // Initialise having run.
    return RlRenderEntryAnswer(&kEntry, query, answer);
}
