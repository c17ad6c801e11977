// The geometry module's entry (module 2, "ligeom"): its answers to the
// module queries, its controls, its callback lookup with the interface
// functions it hands out, and the fixed order in which its parts are
// initialised, terminated and started.
#include "ge_surf.h"
#include "ge_vars.h"
#include "ge_vmstb.h"
#include "limemman.h"
#include "ss_entry.h"

#include <initializer_list>

// The object types and archive classes of primitives, polygons, vertices,
// edges, vertex reference rings and primitive reference rings, declared by
// the files that define them.
LtStatus RlPrimitiveRegisterObject();
LtStatus RlPolygonRegisterObject();
LtStatus RlVertexRegisterObject();
LtStatus RlEdgeRegisterObject();
LtStatus RlVertexReferenceRegisterObject();
LtStatus RlPrimitiveListRegisterObject();
LtStatus RlPrimitiveRegisterArchive();
LtStatus RlPrimitiveListRegisterArchive();

LtNat32 RlGeomInterfaceCount();
LtFunc RlGeomInterfaceFunction(LtNat32 position);

namespace
{

constexpr LtStatus kUnknownControl = 18;
constexpr LtNat32 kObjectStreamModule = 149;
constexpr LtNat32 kTaggedArchiveModule = 150;
constexpr LtNat32 kInterfaceBase = 0x20400;
constexpr LtNat32 kProceduralUpdatePosition = 196;

constexpr const char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";

// What the module's life keeps beside the state record: the two contents
// every expansion works in, and whether the object types and archive
// classes are declared.
struct EntryState
{
    LtContents expansionWork[2];
    bool objectsDeclared;
    bool archivesRegistered;
};
EntryState g_entry{};

LtStatus PostUnitDiagnostic(LtNat32 message)
{
    LiDiagnosticBegin(0x20000000, message, kLiGeometryModule);
    LiDiagnosticEnd();
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlGeomSettings *s = RlGeomSettingsGet();
    if (!s || !value)
        return kRlGeomRefused;
    switch (code) {
    case 0x20001:
        s->expansionContents = static_cast<LtContents>(value->value.ptr);
        return 0;
    case 0x20002:
        s->planeTolerance = value->value.d;
        return 0;
    case 0x20003:
        s->normalTolerance = value->value.d;
        return 0;
    case 0x20004:
        if (!RlUnitsSetScale(value->value.d))
            PostUnitDiagnostic(905);
        return 0;
    case 0x20005:
        if (!RlUnitsSetCurrent(value->value.n32))
            PostUnitDiagnostic(904);
        return 0;
    case 0x20006: {
        // Clamped to 0..180 degrees; a value that is not a number keeps
        // the angle, which no comparison with it could use.
        const double angle = value->value.d;
        if (angle < 0)
            s->creaseAngle = 0;
        else if (angle > 180)
            s->creaseAngle = 180;
        else if (angle == angle)
            s->creaseAngle = angle;
        return 0;
    }
    case 0x20007:
        s->normalFlags = value->value.n32;
        return 0;
    case 0x20008:
        s->reverseMirrored = value->value.n32;
        return 0;
    case 0x20009:
        s->expansionFlags = value->value.n32;
        return 0;
    case 0x2000A:
        s->groupTagShare = value->value.n32;
        return 0;
    case 0x2000B:
        s->contractGeometry = value->value.n32;
        return 0;
    case 0x2000C:
        s->writeContents = static_cast<LtContents>(value->value.ptr);
        return 0;
    case 0x2000D:
        s->spareFlags = value->value.n32;
        return 0;
    case 0x2000E:
        s->archiveFlags = value->value.n32;
        return 0;
    case 0x20040:
        RlUnitsSetChoice(value->value.n32);
        return 0;
    default:
        return kUnknownControl;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlGeomSettings *s = RlGeomSettingsGet();
    if (!s || !value)
        return kRlGeomRefused;
    auto real = [value](LtTypeCode type, double d) {
        value->type = type;
        value->value.d = d;
        return 0u;
    };
    auto word = [value](LtTypeCode type, LtNat32 n) {
        *value = RlDataNat32(n, type);
        return 0u;
    };
    auto pointer = [value](void *p) {
        value->type = LtTypeGenericPtr;
        value->value.ptr = p;
        return 0u;
    };
    switch (code) {
    case 0x20001:
        return pointer(s->expansionContents);
    case 0x20002:
        return real(LtTypeDouble, s->planeTolerance);
    case 0x20003:
        return real(LtTypeDouble, s->normalTolerance);
    case 0x20004:
        return real(LtTypeFloat, RlUnitsCurrentLength());
    case 0x20005:
        return word(LtTypeEnum, RlUnitsCurrentCode());
    case 0x20006:
        return real(LtTypeDouble, s->creaseAngle);
    case 0x20007:
        return word(LtTypeBitfield, s->normalFlags);
    case 0x20008:
        return word(LtTypeBoolean, s->reverseMirrored);
    case 0x20009:
        return word(LtTypeBitfield, s->expansionFlags);
    case 0x2000A:
        return word(LtTypeBoolean, s->groupTagShare);
    case 0x2000B:
        return word(LtTypeBoolean, s->contractGeometry);
    case 0x2000C:
        return pointer(s->writeContents);
    case 0x2000D:
        return word(LtTypeBitfield, s->spareFlags);
    case 0x2000E:
        return word(LtTypeBitfield, s->archiveFlags);
    case 0x20040:
        return word(LtTypeEnum, RlUnitsChoiceCode());
    default:
        return kUnknownControl;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    RlGeomSettings *s = RlGeomSettingsGet();
    if (!value)
        return kRlGeomRefused;
    if (set) {
        if (!s)
            return kRlGeomRefused;
        if (code == 0x20002)
            s->expansionTest = *value;
        else if (code == kInterfaceBase + kProceduralUpdatePosition)
            s->proceduralUpdate = *value;
        else
            return kRlGeomRefused;
        return 0;
    }
    *value = nullptr;
    if (code == 0x20001) {
        *value = reinterpret_cast<LtFunc>(LiPropertyEnquire);
        return 0;
    }
    if (code == 0x20002 || code == kInterfaceBase + kProceduralUpdatePosition) {
        if (!s)
            return kRlGeomRefused;
        *value = code == 0x20002 ? s->expansionTest : s->proceduralUpdate;
        return 0;
    }
    if (code < kInterfaceBase || code - kInterfaceBase >= RlGeomInterfaceCount())
        return kRlGeomRefused;
    // Position 190 is unassigned; a function whose part is not linked is
    // not there to hand out either.
    *value = RlGeomInterfaceFunction(code - kInterfaceBase);
    return *value ? 0 : kRlGeomRefused;
}

// The module's own steps of the sequence: the expansion flags, the two
// contents every expansion works in, and the controls the state record
// leaves to the entry.
LtStatus ExpansionFlagsInitialise()
{
    RlGeomSettings *s = RlGeomSettingsGet();
    if (!s)
        return kRlGeomRefused;
    s->expansionFlags = 0x1400;
    return 0;
}

LtStatus ExpansionContentsInitialise()
{
    static const LtNat32 kClipped[] = {LI_PROP_PRIM_BOUNDS, LI_PROP_POLY_VREFSCLIP, LI_PROP_POLY_PLANE,
                                       LI_PROP_VERT_SCREEN};
    static const LtNat32 kScreen[] = {LI_PROP_PRIM_BOUNDS, LI_PROP_VERT_SCREEN};
    g_entry.expansionWork[0] = LiContentsMatch(4, kClipped);
    g_entry.expansionWork[1] = LiContentsMatch(2, kScreen);
    return g_entry.expansionWork[0] && g_entry.expansionWork[1] ? 0 : kRlGeomNoMemory;
}

LtStatus EntryControlsInitialise()
{
    RlGeomSettings *s = RlGeomSettingsGet();
    if (!s)
        return kRlGeomRefused;
    s->expansionContents = nullptr;
    s->expansionTest = nullptr;
    s->archiveFlags = 2;
    return 0;
}

LtStatus EntryForget()
{
    g_entry = EntryState{};
    return 0;
}

// One step of the sequence: how a part starts, and how it is undone (none
// when it has nothing to release).
struct Step
{
    LtStatus (*initialise)();
    LtStatus (*terminate)();
};

// The parts in the order they are initialised; they are terminated in the
// reverse order.
const Step kSteps[] = {
    {RlGeometryModuleInitialise, RlGeometryModuleTerminate},
    {RlUnitsCreateTable, RlUnitsDestroyTable},
    {RlPropertyTablesInitialise, RlPropertyTablesTerminate},
    {RlSurfPropertyTablesInitialise, RlSurfPropertyTablesTerminate},
    {RlContentsInitialise, RlContentsTerminate},
    {RlSurfContentsInitialise, RlSurfContentsTerminate},
    {RlPrimitiveInitialise, RlPrimitiveTerminate},
    {RlPrimitiveListInitialise, nullptr},
    {RlBoundsInitialise, nullptr},
    {ExpansionFlagsInitialise, nullptr},
    // The edge buckets are a part of the module not built yet: no step.
    {RlProceduralClassListInitialise, nullptr},
    {ExpansionContentsInitialise, EntryForget},
    {RlProceduralClassPoolInitialise, RlProceduralClassPoolTerminate},
    {EntryControlsInitialise, nullptr},
    {RlPrimitiveTagInitialise, RlPrimitiveTagTerminate},
    {RlGeometryStateInitialise, RlGeometryStateTerminate},
    {RlProxyClassInitialise, RlProxyClassTerminate},
};
constexpr size_t kStepCount = sizeof kSteps / sizeof kSteps[0];

// Terminates the parts below count, last first; every part is terminated
// even when one fails, so a later initialise finds none of them left. The
// first failure is answered.
LtStatus TerminateBelow(size_t count)
{
    LtStatus first = 0;
    for (size_t i = count; i-- > 0;) {
        if (!kSteps[i].terminate)
            continue;
        const LtStatus status = kSteps[i].terminate();
        if (status && !first)
            first = status;
    }
    return first;
}

// Runs the steps in order up to the first that fails. The parts made before
// it are terminated again, so the module is either whole or not there and
// can be initialised once more; a failure of the first step (the module is
// already running) touches nothing.
LtStatus Initialise()
{
    for (size_t i = 0; i < kStepCount; ++i) {
        if (const LtStatus status = kSteps[i].initialise()) {
            TerminateBelow(i);
            return status;
        }
    }
    return 0;
}

LtStatus Terminate()
{
    if (!RlGeomSettingsGet())
        return 0;
    return TerminateBelow(kStepCount);
}

LtStatus RunAll(std::initializer_list<LtStatus (*)()> steps)
{
    LtStatus status = 0;
    for (LtStatus (*step)() : steps)
        status |= step();
    return status;
}

LtStatus Start()
{
    LtStatus status = RlGeometryModuleStart();
    if (!g_entry.objectsDeclared && LiModuleIsInitialised(kObjectStreamModule, 0) == 0) {
        status |=
            RunAll({RlPrimitiveRegisterObject, RlPolygonRegisterObject, RlVertexRegisterObject,
                    RlEdgeRegisterObject, RlVertexReferenceRegisterObject, RlPrimitiveListRegisterObject});
        g_entry.objectsDeclared = true;
    }
    if (!g_entry.archivesRegistered && LiModuleIsInitialised(kTaggedArchiveModule, 0) == 0) {
        status |=
            // The archive classes of polygons, vertices, edges and vertex
            // reference rings are not built yet.
            RunAll({RlPrimitiveRegisterArchive, RlPrimitiveListRegisterArchive});
        g_entry.archivesRegistered = true;
    }
    return status | RunAll({RlGeometryInterpreterBind});
}

} // namespace

LtContents RlGeomExpansionWorkContents(LtNat32 which)
{
    return which < 2 ? g_entry.expansionWork[which] : nullptr;
}

LtStatus LiEntryGeometry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kLiGeometryModule},
        .initialise = Initialise,
        .name = "ligeom",
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164DE50},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}
