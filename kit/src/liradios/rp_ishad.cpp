// The module's two interface shaders, typed argument sets without
// evaluation code: "radiosity control" (when a render uses the solution
// and where the solver's three phases end) and "radiosity refinement" (a
// set of meshing and solution criteria, converted to and from a
// refinement record). Their preparation keeps the arguments consistent.
#include "rp_ishad.h"

#include "st_cnstr.h"

#include <array>

namespace
{

// Own, Allowed and Predefined stamp an argument with kVersion70 unless told otherwise; only the
// first "set criteria" and "remove area direct" carry kVersion71.
constexpr LtNat32 kVersion70 = 0x07000300, kVersion71 = 0x07010300;
constexpr LtNat32 kInterfaceShaderClass = 0x8C0001, kControlClass = 0x8C0004, kRefinementClass = 0x8C0002;

// Argument positions of "radiosity control".
enum : LtNat32
{
    // Positions count from 0 and must follow the order of the arguments array in
    // rls_radiosity_control_interface, because the readers and setters below index by them. They
    // are not the argument ids: kFirstPhase is position 8, while its argument has id 31. An entry
    // added in the middle of one list has to go to the same place in the other.
    kEnabled,
    kAmbient,
    kContinueAfterInterrupt,
    kRenderDuringPrimaries,
    kRenderDuringSecondaries,
    kUpdateInterval,
    kPointHybrid,
    kExtendedHybrid,
    kFirstPhase,
    kSecondPhase,
    kThirdPhase,
    kControlInterfaceClass,
    kCapabilities,
};

// Argument positions of "radiosity refinement".
enum : LtNat32
{
    // Tied in the same way to the array in rls_radiosity_refinement_interface. Positions 3 and 22
    // both belong to an argument named "set criteria", so the preparation code tells the two apart
    // by position.
    kMode,
    kQuality,
    kAccuracy,
    kSetCriteria,
    kAdaptiveMeshing,
    kKeepEdges,
    kMeshAccuracy,
    kMinimumArea,
    kMaximumArea,
    kMeshBits,
    kInitialElements,
    kNumPatches,
    kMaximumElementArea,
    kMaximumElements,
    kMinimumSamples,
    kMaximumSamples,
    kFormFactorAccuracy,
    kReceive,
    kBounce,
    kDoubleSided,
    kRemoveAreaDirect,
    kRefinementInterfaceClass,
    kSetCriteriaOld,
};

LtData Flag(bool v)
{
    return RlDataNat32(v ? 1 : 0, LtTypeBoolean);
}

LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

LtData Word(LtNat32 v, LtNat32 type = LtTypeNat32)
{
    return RlDataNat32(v, type);
}

// Keeps the address of the range, not a copy, so a range has to outlive the argument; the ones
// passed in this file all have static storage.
RlStArgument Own(LtNat32 id, const char *name, LtData fallback, const RlStRange *limits = nullptr,
                 LtNat32 auxiliary = 0, LtNat32 version = kVersion70)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = fallback,
            .version = version,
            .limits = limits,
            .auxiliary = auxiliary};
}

RlStArgument Allowed(LtNat32 id, const char *name, LtData fallback, std::span<const LtNat32> values,
                     LtNat32 auxiliary = 0, LtNat32 version = kVersion70)
{
    // No range is given here, since the list of values takes its place. The span only refers to
    // the caller's array, which the callers below keep static.
    RlStArgument a = Own(id, name, fallback, nullptr, auxiliary, version);
    a.limitValues = values;
    return a;
}

// The predefined arguments the kit reads by name (flag word 5).
RlStArgument Predefined(LtNat32 id, const char *name, LtNat32 type)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlDataNat32(0, type),
            .flags = 0x5,
            .version = kVersion70};
}

LtNat32 Word32(void *data, LtNat32 index)
{
    // Zeroed first, so a read that stores nothing yields 0. Only the 32-bit member is returned,
    // which suits words, enumerations, bit fields and booleans; real arguments go through Real.
    LtData v{};
    RlShaderDataGetItem(data, kRlStArgument, index, &v);
    return v.value.n32;
}

bool Flag32(void *data, LtNat32 index)
{
    return Word32(data, index) != 0;
}

void SetWord32(void *data, LtNat32 kind, LtNat32 index, LtNat32 type, LtNat32 value)
{
    const LtData v = RlDataNat32(value, type);
    RlShaderDataSetItem(data, kind, index, &v);
}

double Real(void *data, LtNat32 index)
{
    return RlStReal(data, index);
}

void SetReal(void *data, LtNat32 index, double value)
{
    RlStSetReal(data, kRlStArgument, index, value);
}

LtStatus ControlPrepare(void *data)
{
    // The phases must end in ascending order, and a later phase is raised instead of an earlier
    // one being lowered. This pair has to come first: with 30, 18 and 20 the second becomes 30,
    // and the next test then lifts the third to 30. The other way round the third would stay at
    // 20, below the second.
    if (Real(data, kFirstPhase) > Real(data, kSecondPhase))
        SetReal(data, kSecondPhase, Real(data, kFirstPhase));
    if (Real(data, kSecondPhase) > Real(data, kThirdPhase))
        SetReal(data, kThirdPhase, Real(data, kSecondPhase));
    // Extended hybrid rendering is switched off when point hybrid rendering is off; point without
    // extended is left as it is.
    if (!Flag32(data, kPointHybrid) && Flag32(data, kExtendedHybrid))
        SetWord32(data, kRlStArgument, kExtendedHybrid, LtTypeBoolean, 0);
    return 0;
}

LtStatus ControlFlags(void *data)
{
    SetWord32(data, kRlStArgument, kControlInterfaceClass, LtTypeNat32, kControlClass);
    SetWord32(data, kRlStArgument, kCapabilities, LtTypeBitfield, 1);
    return 0;
}

LtStatus RefinementPrepare(void *data)
{
    // A limit is adjusted only when the criteria bits of both its sides are set, so a value that
    // is not in force never changes its partner. The word comes from the newer "set criteria"
    // argument at position 3.
    const LtNat32 set = Word32(data, kSetCriteria);
    auto both = [set](LtNat32 a, LtNat32 b) { return (set & a) && (set & b); };
    // The maximum gives way to the minimum: a minimum of 8 with a maximum of 4 ends as 8 and 8.
    if (both(0x200, 0x100) && Word32(data, kMinimumSamples) > Word32(data, kMaximumSamples))
        SetWord32(data, kRlStArgument, kMaximumSamples, LtTypeNat32, Word32(data, kMinimumSamples));
    // The minimum area is held against both the element maximum here and the general maximum
    // below. Each has its own criteria bit, while 0x8 is common to the two tests.
    if (both(0x2000, 0x8) && Real(data, kMinimumArea) > Real(data, kMaximumElementArea))
        SetReal(data, kMaximumElementArea, Real(data, kMinimumArea));
    if (both(0x10, 0x8) && Real(data, kMinimumArea) > Real(data, kMaximumArea))
        SetReal(data, kMaximumArea, Real(data, kMinimumArea));
    // The two counts are compared only when one criteria bit and both mesh bits are on. Mesh bits
    // 0xA with 50 initial elements and 20 patches raise the patches to 50; mesh bits 0x8 alone
    // leave both counts untouched.
    const LtNat32 bits = Word32(data, kMeshBits);
    if ((set & 0x10000) && (bits & 0x2) && (bits & 0x8) &&
        Word32(data, kInitialElements) > Word32(data, kNumPatches))
        SetWord32(data, kRlStArgument, kNumPatches, LtTypeNat32, Word32(data, kInitialElements));
    return 0;
}

LtStatus RefinementFlags(void *data)
{
    SetWord32(data, kRlStArgument, kRefinementInterfaceClass, LtTypeNat32, kRefinementClass);
    return 0;
}

// Also bounds the area arguments. Minimum and maximum areas share the range, so raising a maximum
// to its minimum keeps it within 0 to 100.
constexpr RlStRange kPercent = RlStBetween(0, 100);
// A count's lower bound only; the upper value is stored with its check off.
constexpr RlStRange kCount{0, 1e7, true, false};

} // namespace

LtStatus rls_radiosity_control_interface(void)
{
    static constexpr RlStRange kInterval = RlStAtLeast(1.0);
    // The default phases, 6, 18 and 20, already ascend, and extended hybrid rendering starts off,
    // so ControlPrepare leaves the defaults as they are.
    const RlStArgument arguments[] = {
        Own(23, "enabled", Flag(true)),
        Own(24, "ambient", Flag(false)),
        Own(25, "continue after interrupt", Flag(true)),
        Own(26, "render during primaries", Flag(true)),
        Own(27, "render during secondaries", Flag(true)),
        Own(28, "update interval", Real(10.0), &kInterval),
        Own(29, "point hybrid rendering", Flag(true)),
        Own(30, "extended hybrid rendering", Flag(false)),
        Own(31, "first phase convergence", Real(6.0), &kPercent),
        Own(32, "second phase convergence", Real(18.0), &kPercent, 0x120),
        Own(33, "third phase convergence", Real(20.0), &kPercent),
        Predefined(20, "interface class", LtTypeNat32),
        Predefined(21, "capabilities", LtTypeBitfield),
    };
    return RlStConstruct({
        .shaderClass = kInterfaceShaderClass,
        .name = "radiosity control",
        .version = kVersion70,
        .arguments = arguments,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = RlStEvaluateNothing,
        .prepare = ControlPrepare,
        .setFlags = ControlFlags,
        .release = RlStNothing,
    });
}

LtStatus rls_radiosity_refinement_interface(void)
{
    static constexpr LtNat32 kModes[] = {0, 1, 2, 3, 4, 5};
    static constexpr LtNat32 kAccuracies[] = {0, 1, 2};
    // This word and the one for the older form differ in bit 0x8000 alone, which only the newer
    // form admits.
    static constexpr LtNat32 kSetBits[] = {0xFABFF};
    static constexpr LtNat32 kOldSetBits[] = {0xF2BFF};
    static constexpr LtNat32 kMeshBitsAllowed[] = {0xF};
    static constexpr RlStRange kLevel = RlStBetween(0, 10);
    static constexpr RlStRange kSamples = RlStBetween(1, 64);
    // Both forms of "set criteria" default to 0, so RefinementPrepare adjusts nothing until
    // criteria bits are set.
    const RlStArgument arguments[] = {
        Allowed(23, "mode", Word(0, LtTypeEnum), kModes),
        Own(24, "quality", Word(0), &kLevel, 0x1B16390),
        Own(25, "accuracy", Word(0), &kLevel, 0xC0),
        Allowed(26, "set criteria", Word(0, LtTypeBitfield), kSetBits, 0xC0, kVersion71),
        Own(27, "adaptive meshing", Flag(true), nullptr, 0x1B18C20),
        Own(28, "keep edges", Flag(false), nullptr, 0x860),
        Own(29, "mesh accuracy", Real(30.0), &kPercent, 0x1B18650),
        Own(30, "minimum area", Real(0.01), &kPercent, 0x260),
        Own(31, "maximum area", Real(3.18), &kPercent),
        Allowed(32, "mesh bits", Word(0, LtTypeBitfield), kMeshBitsAllowed),
        Own(33, "initial elements", Word(0), &kCount, 0x1B19670),
        Own(34, "num patches", Word(0), &kCount, 0x180),
        Own(35, "maximum element area", Real(3.18), &kPercent),
        Own(36, "maximum elements", Word(0), &kCount),
        Own(37, "minimum samples", Word(1), &kSamples),
        Own(38, "maximum samples", Word(1), &kSamples),
        Allowed(39, "FF accuracy", Word(0, LtTypeEnum), kAccuracies),
        Own(40, "receive radiosity", Flag(true)),
        Own(41, "bounce radiosity", Flag(true)),
        Own(42, "double sided", Flag(false)),
        Own(43, "remove area direct", Flag(false), nullptr, 0, kVersion71),
        Predefined(20, "interface class", LtTypeNat32),
        Allowed(44, "set criteria", Word(0, LtTypeBitfield), kOldSetBits),
    };
    // The two forms of "set criteria": the newer (with "remove area
    // direct") first.
    static const RlStHistory kHistories[] = {{kSetCriteria, kSetCriteriaOld}};
    return RlStConstruct({
        .shaderClass = kInterfaceShaderClass,
        .name = "radiosity refinement",
        .version = kVersion70,
        .arguments = arguments,
        .histories = kHistories,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = RlStEvaluateNothing,
        .prepare = RefinementPrepare,
        .setFlags = RefinementFlags,
        .release = RlStNothing,
    });
}

LtStatus RlRadiosityInterfacesDefine()
{
    // The refinement shader first; a failure leaves the module running
    // without that prototype.
    const LtStatus refinement = rls_radiosity_refinement_interface();
    // Runs whatever the first call returned, so one failing prototype does not keep the other from
    // being registered.
    const LtStatus control = rls_radiosity_control_interface();
    // Zero only when both succeeded. After two failures the bits of both codes are mixed, so test
    // the result against zero, not against one particular code.
    return refinement | control;
}
