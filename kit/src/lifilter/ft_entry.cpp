// The filter module's entry: its answers to the core runtime's queries,
// the module state under context slot 98 (each shading thread gets its own
// working copy over the shared free lists), the start that takes the
// shading module's filter operations and the advanced renderer's fragment
// callbacks, and the callback hand-out.
#include "ft_vars.h"
#include "limemman.h"
#include "si_pixpl.h"
#include "ss_entry.h"

#include <cstring>
#include <initializer_list>

namespace
{

// Keeps the filter module's state and answers for it to the kit. Initialise creates one first
// record with its free lists and registers it with the context system, which is given CopyModule
// and FreeModule to make and drop further records. Start then fills in the callbacks of other
// modules, and terminate releases everything in reverse. Other code reaches the state through
// RlFilterModuleGet, while the first record itself stays in g_module.
constexpr LtStatus kNoMemory = 0x20000006, kRefused = 0x20000012;

// The first record, null before initialise and after terminate. StateRelease alone frees it.
RlFilterModule *g_module = nullptr;

// Brings functions of different signatures to one pointer type for the hand-out; a receiver has to
// cast back to the true signature before calling.
template <typename T>
LtFunc Fn(T f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Empties one record's scratch state. The recycled adaptive storage goes back while the work
// fields still describe it, and the final reset lets the function run again on the same record
// without freeing the buffer twice.
void FreeWork(RlFilterModule *m)
{
    RlPulseAdaptiveReturnRecycled(m);
    if (m->work.buffer)
        LiDeallocate(m->work.buffer);
    m->work = RlFilterWork{};
}

// The plain assignment copies the free-list pointers and callbacks, so all copies allocate from
// the same lists. The work part must start blank, or two records would free the same buffer.
LtStatus CopyModule(void *record, void **copy)
{
    auto *source = static_cast<RlFilterModule *>(record);
    auto *made = static_cast<RlFilterModule *>(LiAllocate(sizeof(RlFilterModule)));
    if (!made)
        return kNoMemory;
    *made = source ? *source : RlFilterModule{};
    made->work = RlFilterWork{};
    // Points at the first record however long the chain of copies: if B is copied from A and C
    // from B, both B and C have A as their origin.
    made->origin = source && source->origin ? source->origin : source;
    *copy = made;
    return 0;
}

// Frees a copy together with its scratch state but leaves the lists alone, since the other records
// still use them.
LtStatus FreeModule(void *record)
{
    auto *m = static_cast<RlFilterModule *>(record);
    // The first record is the module's, freed at terminate.
    if (!m || m == g_module)
        return 0;
    FreeWork(m);
    LiDeallocate(m);
    return 0;
}

// No control is looked up here; every number gets the same nonzero answer, as it does in
// ControlGet.
LtStatus ControlSet(LtNat32, const LtData *)
{
    return 18;
}

LtStatus ControlGet(LtNat32, LtData *)
{
    return 18;
}

LtStatus Action(LtNat32)
{
    return 2;
}

// g_module is set only once registration has succeeded, so a failure leaves no record behind and
// RlFilterModuleGet goes on returning null.
LtStatus StateCreate()
{
    auto *m = static_cast<RlFilterModule *>(LiAllocate(sizeof(RlFilterModule)));
    if (!m)
        return kNoMemory;
    *m = RlFilterModule{};
    if (LtStatus status = LiContextRegister(kRlFilterModule, m, CopyModule, FreeModule, nullptr)) {
        LiDeallocate(m);
        return status;
    }
    g_module = m;
    return 0;
}

// Order matters: scratch storage is returned before the lists are destroyed, and the record is
// unregistered before its memory is freed. A call without a state does nothing.
void StateRelease()
{
    RlFilterModule *m = g_module;
    if (!m)
        return;
    FreeWork(m);
    RlFreeList **lists[] = {&m->filters, &m->generators, &m->reconstructors, &m->cells, &m->nodes};
    for (RlFreeList **list : lists) {
        if (*list)
            LiFreeListDestroy(*list);
        *list = nullptr;
    }
    LiContextUnregister(kRlFilterModule);
    LiDeallocate(m);
    g_module = nullptr;
}

} // namespace

// Gives the current context's record, or the first record when the slot holds none. It is null
// outside the span from initialise to terminate, so callers have to test it.
RlFilterModule *RlFilterModuleGet(void)
{
    if (!g_module)
        return nullptr;
    auto *m = static_cast<RlFilterModule *>(LiContext(kRlFilterModule));
    return m ? m : g_module;
}

// Running it over a live state releases that state first, which destroys its lists and makes
// handles allocated from them invalid.
LtStatus RlFilterInitialise(void)
{
    if (g_module)
        StateRelease();
    LtStatus status = StateCreate();
    if (status)
        return status;
    RlFilterModule *m = g_module;
    // Pairs each list field with its allocation code and element size, so a new kind of object
    // needs one row here and one entry in StateRelease.
    struct List
    {
        RlFreeList **list;
        LtNat32 code, size;
    } lists[] = {{&m->generators, 0x620001, sizeof(RlPulseGenerator)},
                 {&m->cells, 0x620002, sizeof(RlPulseCell)},
                 {&m->nodes, 0x620003, sizeof(RlPulseNode)},
                 {&m->reconstructors, 0x620004, sizeof(RlReconstructor)},
                 {&m->filters, 0x620005, sizeof(RlFilter)}};
    // A list that fails does not stop the others; its field stays null, which the create functions
    // test, and the returned status carries the memory error.
    for (const List &l : lists) {
        *l.list = LiFreeListCreate(l.code, l.size);
        // Filters shade on every worker of a render: the lists are shared
        // and keep their own locks while the kit runs multithreaded.
        if (!*l.list)
            status |= kNoMemory;
    }
    // Without the shader the module still filters what its callers build.
    RlFilterShaderDefine();
    return status;
}

// The callbacks are written to the first record. A copy made earlier keeps the pointers it was
// copied with, so start should come before contexts are copied.
LtStatus RlFilterStart(void)
{
    RlFilterModule *m = g_module;
    if (!m)
        return kRefused;
    m->materialGet = reinterpret_cast<RlFilterGetFunc>(LiCallBackGet(0x50001));
    m->materialSet = reinterpret_cast<RlFilterSetFunc>(LiCallBackGet(0x50002));
    m->defaultGet = reinterpret_cast<RlDefaultFilterGetFunc>(LiCallBackGet(0x50003));
    m->defaultSet = reinterpret_cast<RlDefaultFilterSetFunc>(LiCallBackGet(0x50004));
    m->fragmentPixelPolygon = LiCallBackGet(0x200001);
    m->fragmentPrimitive = LiCallBackGet(0x200002);
    m->coverage = reinterpret_cast<RlCoverageFunc>(LiCallBackGet(0x200003));
    m->sampleRuns = reinterpret_cast<RlSampleRunsFunc>(LiCallBackGet(0x200004));
    FreeWork(m);
    return 0;
}

LtStatus RlFilterTerminate(void)
{
    StateRelease();
    return 0;
}

// Hand-out only: a request to set is refused. A code without a case, such as 0x620405 or 0x620407,
// stores null in the caller's pointer and returns the refusal, so the pointer is defined in either
// case.
LtStatus RlFilterCallBacks(int set, LtNat32 code, LtFunc *function)
{
    if (set)
        return kRefused;
    if (!function)
        return kRefused;
    LtFunc f = nullptr;
    switch (code) {
    case 0x620001:
        f = Fn(LiFilterCreate);
        break;
    case 0x620002:
        f = Fn(LiFilterExecute);
        break;
    case 0x620003:
        f = Fn(LiPixelPolygonGet);
        break;
    case 0x620400:
        f = Fn(LiFilterShaderGetData);
        break;
    case 0x620401:
        f = Fn(LiMaterialGetFilter);
        break;
    case 0x620402:
        f = Fn(LiMaterialSetFilter);
        break;
    case 0x620403:
        f = Fn(LiFilterGet);
        break;
    case 0x620404:
        f = Fn(LiFilterSet);
        break;
    case 0x620406:
        f = Fn(LiFilterDestroy);
        break;
    case 0x620408:
        f = Fn(LiPulseMapTexture);
        break;
    case 0x620409:
        f = Fn(LiPulseMapWorld);
        break;
    case 0x62040A:
        f = Fn(LiPulseMapScreen);
        break;
    case 0x62040B:
        f = Fn(LiPulseAdaptiveRect);
        break;
    case 0x62040C:
        f = Fn(LiPulseLatticeRect);
        break;
    case 0x62040D:
        f = Fn(LiPulseGeneratorGetArg);
        break;
    case 0x62040E:
        f = Fn(LiPulseGeneratorSetArg);
        break;
    case 0x62040F:
        f = Fn(LiPulseGeneratorPreSample);
        break;
    case 0x620410:
        f = Fn(LiPulseGeneratorFeedback);
        break;
    case 0x620411:
        f = Fn(LiPulseGeneratorFinished);
        break;
    case 0x620412:
        f = Fn(LiPulseGeneratorNext);
        break;
    case 0x620413:
        f = Fn(LiPulseGeneratorReset);
        break;
    case 0x620414:
        f = Fn(LiPulseGeneratorDestroy);
        break;
    case 0x620415:
        f = Fn(LiPulseGeneratorCreate);
        break;
    case 0x620416:
        f = Fn(LiReconstructorGaussian);
        break;
    case 0x620417:
        f = Fn(LiReconstructorTriangle);
        break;
    case 0x620418:
        f = Fn(LiReconstructorBox);
        break;
    case 0x620419:
        f = Fn(LiReconstructorValue);
        break;
    case 0x62041A:
        f = Fn(LiReconstructorAccumulate);
        break;
    case 0x62041B:
        f = Fn(LiReconstructorReset);
        break;
    case 0x62041C:
        f = Fn(LiReconstructorDestroy);
        break;
    case 0x62041D:
        f = Fn(LiReconstructorCreate);
        break;
    default:
        break;
    }
    *function = f;
    return f ? 0 : kRefused;
}

// The table is constant and holds the same answers for every caller; a null answer record ends the
// call with 0 before any query is looked at.
LtStatus LiEntryFilter(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlFilterModule},
        .initialise = RlFilterInitialise,
        .name = "lifilter",
        .execute = Action,
        .terminate = RlFilterTerminate,
        .start = RlFilterStart,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = RlFilterCallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164E27B},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}
