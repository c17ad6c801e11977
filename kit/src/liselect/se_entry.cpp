// The selection module's entry (module 16, "liselect"): its answers to the
// module queries, the callback look-up and its initialise, start and
// terminate steps.
#include "se_vars.h"
#include "ss_entry.h"

#include <new>

namespace
{

// Routes the module queries to one constant table and owns the lifetime of the shared state
// g_rlSelect. Initialise allocates that state, binds the view parameters and creates the free list
// for intersection records; Start then fetches the poll function and the interrupt word, and
// Terminate releases it all. Start and Terminate refuse to run without the state, and Initialise
// refuses to run twice. CallBacks maps numeric codes to the functions of the other selection
// files.
constexpr LtNat32 kIntersectionClass = 0x100002;
constexpr LtNat32 kInterruptPollSlot = 0x1A001A;
constexpr LtNat32 kInterruptWordControl = 0x10007;

// Casting to LtFunc drops the signature, so whoever gets the pointer must cast it back to the
// function's real type before calling it.
template <auto F>
LtFunc Fn()
{
    return reinterpret_cast<LtFunc>(F);
}

LtStatus CallBacks(int flags, LtNat32 code, LtFunc *value)
{
    if (!value)
        return kRlSelectRefused;
    if (flags)
        return kRlSelectRefused;
    LtFunc f = nullptr;
    switch (code) {
    case 0x100400:
        f = Fn<LiIntersectionProcess>();
        break;
    case 0x100401:
        f = Fn<LiIntersectionPickRay>();
        break;
    case 0x100402:
        f = Fn<LiIntersectionSetData>();
        break;
    case 0x100403:
        f = Fn<LiIntersectionGetData>();
        break;
    case 0x100404:
        f = Fn<LiIntersectionDestroy>();
        break;
    case 0x100405:
        f = Fn<LiIntersectionCreate>();
        break;
    case 0x100406:
        f = Fn<LiIntersectionReferenceRemove>();
        break;
    case 0x100407:
        f = Fn<LiIntersectionReferenceDestroy>();
        break;
    case 0x100408:
        f = Fn<LiIntersectionReferenceCreate>();
        break;
    case 0x100409:
        f = Fn<LiIntersectionReferenceAppend>();
        break;
    case 0x10040A:
        f = Fn<LiPrimitivePick>();
        break;
    default:
        // An unknown code leaves f null: null is still stored in *value and the call is refused.
        // The two earlier refusals leave *value untouched.
        break;
    }
    *value = f;
    return f ? 0 : kRlSelectRefused;
}

LtStatus Initialise()
{
    if (g_rlSelect)
        return kRlSelectRefused;
    g_rlSelect = new (std::nothrow) RlSelectState{};
    if (!g_rlSelect)
        return kRlSelectNoMemory;
    static const LtNat32 kMatch[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS,
                                     LI_PROP_POLY_NEXT,  LI_PROP_POLY_PLANE, LI_PROP_VERT_WORLD,
                                     LI_PROP_VERT_NORMAL};
    g_rlSelect->match = LiContentsMatch(LtNat32(std::size(kMatch)), kMatch);
    g_rlSelect->cached = nullptr;
    // -1 marks an absent property; code that reads vertices or polygons through an offset tests it
    // for >= 0 first.
    g_rlSelect->vrefs = g_rlSelect->plane = g_rlSelect->nextPoly = g_rlSelect->world = g_rlSelect->normal =
        -1;
    // A parameter that fails to bind does not stop the set-up. The status is carried to the
    // return, and LiPrimitivePick checks the bindings it needs itself.
    LtStatus status = RlSelectInitialise();
    g_rlSelect->intersections = LiFreeListCreate(kIntersectionClass, sizeof(_LtIntersection));
    if (!g_rlSelect->intersections) {
        delete g_rlSelect;
        g_rlSelect = nullptr;
        return kRlSelectNoMemory;
    }
    return status;
}

LtStatus Start()
{
    if (!g_rlSelect)
        return kRlSelectRefused;
    g_rlSelect->poll = reinterpret_cast<LtStatus (*)(void)>(LiCallBackGet(kInterruptPollSlot));
    LtData word{};
    // A word of another type leaves interrupt as Initialise left it; its users test the pointer
    // before touching it.
    if (LiControlGet(kInterruptWordControl, &word) == 0 && word.type == LtTypeGenericPtr)
        g_rlSelect->interrupt = static_cast<std::atomic<LtStatus> *>(word.value.ptr);
    return 0;
}

LtStatus Terminate()
{
    if (!g_rlSelect)
        return kRlSelectRefused;
    RlSelectTerminate();
    // The list must go before the state, which holds the only pointer to it here.
    LiFreeListDestroy(g_rlSelect->intersections);
    delete g_rlSelect;
    g_rlSelect = nullptr;
    return 0;
}

} // namespace

LtStatus LiEntryGeometrySelection(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kLiGeometrySelectionModule},
        .initialise = Initialise,
        .name = "liselect",
        .terminate = Terminate,
        .start = Start,
        .text = kRlKitBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07041319},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D7B5},
        .multithreaded = {LtTypeBoolean, 0},
    };
    // Without a place for the answer the query is not looked at, and the result is still 0.
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}
