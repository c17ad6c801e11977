// The texture generation module's entry: its controls, its passes and the
// context that lives from initialise to terminate.
#include "tx_state.h"

#include "dr_drivr.h"
#include "ligeom.h"
#include "rn_frame.h"
#include "ss_vmstb.h"

#include <cstdio>
#include <new>

namespace
{

// Each failure status below has the bit of value 2 set, 0x40000006 and 0x20000012 included; the
// render pass tests that bit with `status & 2`, so a new failure code needs it too.
constexpr LtStatus kUnknownControl = 2;
constexpr LtStatus kNoMemory = 0x40000006, kRefused = 0x40000012, kBadPass = 0x20000012;
constexpr LtStatus kPropertyRefused = 0x40000002;
constexpr LtNat32 kVmRegister = 0x9A0014, kVmLookup = 0x9A0016;
constexpr LtNat32 kStateProperty = 321;
// Order is preference: Initialise takes the first name that is found.
constexpr const char *kDrivers[] = {"lidrvrli", "lidrvtif", "lidrvtga", "lidrvps", "lidrvbmp", "lidrvjpg"};

// Null outside initialise to terminate. The controls and passes check for that, so an early call
// gets an error status.
RlTexGenContext *g_context = nullptr;

LtData Double(double v)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = v;
    return d;
}

// A missing context, a null `value` and an unknown code give the same status, and `*value` is then
// left untouched.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlTexGenContext *c = g_context;
    if (!c || !value)
        return kUnknownControl;
    switch (code) {
    case kRlTexGenTexelSize:
        *value = Double(c->texelSize);
        return 0;
    case kRlTexGenMaximumExtent:
        *value = Double(c->maximumExtent);
        return 0;
    case kRlTexGenStoredValue:
        *value = Double(c->storedValue);
        return 0;
    case kRlTexGenPrimitiveLimit:
        *value = RlDataNat32(c->primitiveLimit);
        return 0;
    case kRlTexGenMinimumPixels:
        *value = RlDataNat32(c->minimumPixels);
        return 0;
    case kRlTexGenSquare:
        *value = RlDataNat32(c->square, LtTypeBoolean);
        return 0;
    case kRlTexGenPowerOfTwo:
        *value = RlDataNat32(c->powerOfTwo, LtTypeBoolean);
        return 0;
    case kRlTexGenListOrder:
        *value = RlDataNat32(c->listOrder, LtTypeBoolean);
        return 0;
    case kRlTexGenDestroySources:
        *value = RlDataNat32(c->destroySources, LtTypeBoolean);
        return 0;
    case kRlTexGenDriver:
        *value = RlDataPointer(c->driver);
        return 0;
    case kRlTexGenBaseName:
        *value = RlDataText(c->baseName.c_str());
        return 0;
    default:
        return kUnknownControl;
    }
}

// The code alone picks the union member that is read; `value->type` is not consulted. The caller
// fills `d` for sizes, `n32` for limits and switches, `ptr` for the driver and `str` for the base
// name.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlTexGenContext *c = g_context;
    if (!c || !value)
        return kUnknownControl;
    switch (code) {
    // Zero or less makes the render derive the size from the group's shorter side: sides 20 and 5
    // with 10 subdivisions give 0.5.
    case kRlTexGenTexelSize:
        c->texelSize = value->value.d;
        return 0;
    // Zero or less means no limit.
    case kRlTexGenMaximumExtent:
        c->maximumExtent = value->value.d;
        return 0;
    case kRlTexGenStoredValue:
        c->storedValue = value->value.d;
        return 0;
    // Zero means no limit, and the pass then walks the list in order whatever the list order
    // switch says.
    case kRlTexGenPrimitiveLimit:
        c->primitiveLimit = value->value.n32;
        return 0;
    case kRlTexGenMinimumPixels:
        c->minimumPixels = value->value.n32;
        return 0;
    case kRlTexGenSquare:
        c->square = value->value.n32 != 0;
        return 0;
    // Each side is rounded up by itself, so 300 by 100 becomes 512 by 128.
    case kRlTexGenPowerOfTwo:
        c->powerOfTwo = value->value.n32 != 0;
        return 0;
    case kRlTexGenListOrder:
        c->listOrder = value->value.n32 != 0;
        return 0;
    case kRlTexGenDestroySources:
        c->destroySources = value->value.n32 != 0;
        return 0;
    // Null is accepted here, but the generate pass then refuses to run.
    case kRlTexGenDriver:
        c->driver = static_cast<_LtDriver *>(value->value.ptr);
        return 0;
    case kRlTexGenBaseName:
        // The assignment may allocate; if that fails, the old name stays. A null string clears the
        // name.
        try {
            c->baseName = value->value.str ? value->value.str : "";
        } catch (const std::bad_alloc &) {
            return kNoMemory;
        }
        return 0;
    default:
        return kUnknownControl;
    }
}

LtStatus Execute(LtNat32 code)
{
    switch (code) {
    case kRlTexGenGenerate:
        return RlTexGenGenerateRun();
    case kRlTexGenNothing:
        return 0;
    case kRlTexGenRestore:
        return RlTexGenRestoreRun();
    default:
        return kBadPass;
    }
}


LtStatus Update()
{
    if (LiCallBackGet(kVmRegister) && LiCallBackGet(kVmLookup)) {
        static const RlVmTableRow kRows[] = {{"LiEntryTexGen", rlvm::EntryStub<LiEntryTexGen>}};
        RlVmRegisterTable(kRows);
    }
    return 0;
}

LtStatus Initialise()
{
    // A repeated call keeps the live context and its settings.
    if (g_context)
        return 0;
    auto *c = new (std::nothrow) RlTexGenContext;
    if (!c)
        return kRefused;
    // Kept as the fallback for when the driver to put back after a render is "lidrvmul".
    c->initialDriver = LiDriverGet();
    // Finding none is no error here: `driver` stays null until the control sets one.
    for (const char *name : kDrivers)
        if ((c->driver = LiDriverFindFromName(name)) != nullptr)
            break;
    char name[64];
    // Gives "litexgen:prim_state:321".
    std::snprintf(name, sizeof name, "litexgen:%s:%d", "prim_state", int(kStateProperty));
    c->stateProperty = LiPrimitiveDeclareProperty(name, LtTypeGenericPtr, 1);
    if (!c->stateProperty) {
        delete c;
        return kPropertyRefused;
    }
    // Published last, so a failed start leaves no half-made context and can be tried again.
    g_context = c;
    return 0;
}

LtStatus Terminate()
{
    if (RlTexGenContext *c = g_context) {
        // Must come before the delete, because the records and their materials are reached only
        // through the context.
        RlTexGenRelease(c);
        delete c;
        g_context = nullptr;
    }
    return 0;
}

constexpr LtNat32 kBuildTime = 0x4017D7C9;

// The initialisers are positional. Initialise, Terminate and Update share one signature, so
// swapping them would still compile.
const RlRenderModuleEntry kEntry = {kRlTexGenModule, "litexgen",
                                    0x07041319,      RL_RENDER_BANNER("7.41.25"),
                                    kBuildTime,      kRlRenderQueriesAll,
                                    ControlSet,      ControlGet,
                                    Initialise,      Execute,
                                    Terminate,       Update,
                                    nullptr,         nullptr};

} // namespace

RlTexGenContext *RlTexGenContextGet()
{
    return g_context;
}

LtStatus LiEntryTexGen(LtNat32 query, LtData *answer)
{
    return RlRenderEntryAnswer(&kEntry, query, answer);
}
