// The polygon construction module's entry (module 3, "lipoly"): its
// answers to the module queries, its three controls, the callback lookup
// that hands out its interface functions, its initialise and terminate
// steps, and the cache of the contents new primitives are created with.
#include "po_state.h"
#include "po_vmstb.h"
#include "ss_entry.h"

namespace
{

// Shared answer for every refusal in CallBacks: an attempt to set, no place for the answer, or a
// code outside the table.
constexpr LtStatus kRefusedCallback = 0x20000012;
constexpr const char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";
// The coincidence tolerance of the one-shot calls until a caller sets one.
constexpr double kInitialTolerance = 1e-15;

// One global instance holds all of the module's state. Initialise and Terminate replace it whole,
// so a control set by a caller lasts only until the next of either.
struct Module
{
    // While this is false, RlPolygonalControlsGet and RlPolygonalCreationContents both answer
    // null.
    bool made = false;
    RlPolygonalControls controls{kInitialTolerance, 0, 0};
    // The default contents the kinds were united with, and the kinds:
    // 0 polygon (type 1), 1 mesh (3), 2 polyline (5), 3 polyline set (6).
    LtContents from = nullptr;
    LtContents kinds[4] = {};
};

Module g_module;

// The code alone decides which member of value is read, a double for 0x30001 and a 32-bit word for
// the other two; value->type is not looked at, so the caller must fill the matching member.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!value)
        return 2;
    RlPolygonalControls &c = g_module.controls;
    switch (code) {
    case 0x30001:
        c.tolerance = value->value.d;
        return 0;
    case 0x30002:
        c.checkFlags = value->value.n32;
        return 0;
    case 0x30003:
        c.toleranceFlags = value->value.n32;
        return 0;
    default:
        return 2;
    }
}

// Fills in the type as well as the value. An unknown code returns 2 and leaves the caller's data
// untouched.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return 2;
    const RlPolygonalControls &c = g_module.controls;
    switch (code) {
    case 0x30001:
        value->type = LtTypeFloat;
        value->value.d = c.tolerance;
        return 0;
    case 0x30002:
    case 0x30003:
        value->type = LtTypeBitfield;
        value->value.n32 = code == 0x30002 ? c.checkFlags : c.toleranceFlags;
        return 0;
    default:
        return 2;
    }
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (set)
        return kRefusedCallback;
    if (!value)
        return kRefusedCallback;
    // The order is part of the interface, since a code is 0x30400 plus the index here: 0x30402
    // gives LiPolygonalAddNewVertex and 0x3040F, the last, gives LiPrimitiveCreatePolygon.
    // Inserting or moving an entry would hand callers the wrong function.
    const LtFunc functions[] = {
        Fn(LiPolygonalAddVertexData),     Fn(LiPolygonalAddVertexRef),   Fn(LiPolygonalAddNewVertex),
        Fn(LiPolygonalEndLoop),           Fn(LiPolygonalBeginLoop),      Fn(LiPolygonalEndAddVertices),
        Fn(LiPolygonalBeginAddVertices),  Fn(LiPolygonalEndPolygon),     Fn(LiPolygonalBeginPolygon),
        Fn(LiPolygonalSetProperties),     Fn(LiPrimitiveEndPolygonal),   Fn(LiPrimitiveBeginPolygonal),
        Fn(LiPrimitiveCreatePolyLineSet), Fn(LiPrimitiveCreatePolyLine), Fn(LiPrimitiveCreateMesh),
        Fn(LiPrimitiveCreatePolygon),
    };
    constexpr LtNat32 kBase = 0x30400;
    if (code < kBase || code - kBase >= sizeof functions / sizeof functions[0]) {
        *value = nullptr;
        // Here the caller's pointer has been nulled, while the refusals above leave it as it was.
        return kRefusedCallback;
    }
    *value = functions[code - kBase];
    return 0;
}

// Forgetting from matters as much as forgetting the kinds: it makes the next request with a
// default contents rebuild all four.
void CacheClear()
{
    g_module.from = nullptr;
    for (LtContents &k : g_module.kinds)
        k = nullptr;
}

LtStatus Initialise()
{
    // A second call without a Terminate between changes nothing. As made stays set even when a
    // step below fails, a retry also needs Terminate first.
    if (g_module.made)
        return 0x20000006;
    g_module = Module{};
    g_module.made = true;
    LtStatus status = RlPolygonalLoopPoolCreate();
    // Runs even if the pool could not be made, and the two results are combined bit by bit, so a
    // nonzero status may mix both failures.
    status |= RlPolygonalStateInitialise();
    CacheClear();
    return status;
}

LtStatus Terminate()
{
    LtStatus status = 0;
    RlPolygonalLoopPoolDestroy();
    status |= RlPolygonalStateTerminate();
    // Puts the controls back to their initial values and clears made, which allows a new
    // Initialise.
    g_module = Module{};
    return status;
}

// Start binds the module's names for the interpreter.
LtStatus Start()
{
    return RlPolygonsInterpreterBind();
}

} // namespace

RlPolygonalControls *RlPolygonalControlsGet()
{
    // Hands out the live controls, not a copy: a write through the pointer shows up in ControlGet.
    return g_module.made ? &g_module.controls : nullptr;
}

LtContents RlPolygonalCreationContents(LtNat32 kind, LtNat32 count, const LtNat32 *ids)
{
    if (!g_module.made)
        return nullptr;
    // Kind 5 becomes slot 2; an unsupported kind such as 4 becomes 4 and is turned away before it
    // can index the cache.
    const LtNat32 slot = kind == 1 ? 0 : kind == 3 ? 1 : kind == 5 ? 2 : kind == 6 ? 3 : 4;
    if (slot > 3)
        return nullptr;
    LtContents current = LiContentsGetDefault();
    // The cache is keyed on the default contents handle alone. A null default empties it, so the
    // next usable default fills it afresh.
    if (!current || current != g_module.from) {
        CacheClear();
        if (!current)
            return nullptr;
        g_module.from = current;
        // Must stay in the slot order used above, because the index into this table is also the
        // index into kinds.
        const LtNat32 types[4] = {1, 3, 5, 6};
        for (int i = 0; i < 4; ++i)
            g_module.kinds[i] = LiContentsUnionContents(current, LiPrimTypeGetDefaultContents(types[i]), 15);
    }
    LtContents base = g_module.kinds[slot];
    if (!base)
        return nullptr;
    // With no extra ids the caller gets the cached handle itself rather than a new union.
    return count ? LiContentsUnion(base, count, ids) : base;
}

LtStatus LiEntryPolygons(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kLiPolygonsModule},
        .initialise = Initialise,
        .name = "lipoly",
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164DE7B},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}
