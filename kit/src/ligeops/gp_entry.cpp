// The geometry operators module's entry (module 22, "ligeops"): its answers
// to the module queries, its controls with their clamping rules, its
// actions, its progress process name and the callback lookup that hands out
// its interface functions.
#include "gp_mesh.h"
#include "gp_state.h"
#include "ss_entry.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace
{

// kNotMine answers a control code this module does not know, or any control while there is no
// state.
constexpr LtStatus kNotMine = 2, kRefused = 0x40000012, kRefusedCallback = 0x20000012;
constexpr LtNat32 kRangeWarning = 546;
constexpr double kDegrees = 57.29577951308232;
constexpr const char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";

// Exists from Initialise to Terminate. The controls, the actions and Start test it for null before
// use.
std::unique_ptr<RlGeometryOperatorsState> g_state;

void RangeWarning(LtNat32 code)
{
    LiDiagnosticBegin(0x20000000, kRangeWarning, kLiGeometryOperatorsModule);
    LiDiagnosticNat32(code);
    LiDiagnosticEnd();
}

// A tolerance that must be positive and at most limit: a negative value
// takes its magnitude, a value above the limit the limit, each with the
// range warning.
double Clamped(LtNat32 code, double value, double limit)
{
    // The two tests follow each other, so one value can trip both: -0.05 with limit 0.01 becomes
    // 0.05, then 0.01, and posts two warnings.
    if (value < 0) {
        value = -value;
        RangeWarning(code);
    }
    if (value > limit) {
        value = limit;
        RangeWarning(code);
    }
    return value;
}

// The refinement handle: setting the same one again does nothing; otherwise
// the new one (none allowed) gains a reference and the one held before
// loses one.
LtStatus RefinementExchange(RlGeometryOperatorsState &s, const LtData *value)
{
    // The only control whose type tag is checked, because the pointer is retained and released as
    // a refinement.
    if (value->type != LtTypeGenericPtr)
        return kRefused;
    auto *r = static_cast<_LtMeshingRefinement *>(value->value.ptr);
    if (r == s.refinement)
        return 0;
    // The new handle is retained before the old one is let go, so the state never names a
    // refinement it holds no reference to.
    RlMeshingRefinementRetain(r);
    RlMeshingRefinementRelease(s.refinement);
    s.refinement = r;
    return 0;
}

// Apart from the refinement, the type tag is not read: the caller must fill the same member of the
// value that ControlGet fills for that code.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlGeometryOperatorsState *s = g_state.get();
    if (!s || !value)
        return kNotMine;
    switch (code) {
    case 0x160001:
        // Zero is raised to 1, which polls for an interrupt after each polygon pair tested.
        s->pollInterval = value->value.n32 ? value->value.n32 : 1;
        return 0;
    case 0x160002:
        s->selfIntersect = value->value.n32;
        return 0;
    case 0x160003:
        s->imprintBoth = value->value.n32;
        return 0;
    case 0x160005:
        s->distanceTolerance = Clamped(code, value->value.d, 0.01);
        return 0;
    case 0x160006:
        s->nearVertex = Clamped(code, value->value.d, 0.1);
        // The complement is derived here and must change together with the tolerance: 0.005 gives
        // 0.995.
        s->nearVertexComplement = 1 - s->nearVertex;
        return 0;
    case 0x160007:
        // Given in degrees, limited to 10 of them, and kept in radians. The sine is what the pair
        // test compares with the length of the cross product of two unit normals: 0.5 degrees
        // gives about 0.0087.
        s->angleTolerance = Clamped(code, value->value.d, 10) / kDegrees;
        s->angleToleranceSine = std::sin(s->angleTolerance);
        return 0;
    case 0x160008:
        s->alternativeStrips = value->value.n32;
        return 0;
    case 0x160009:
        // Nonzero makes the interpenetration's reading of polygons match bridge corners by
        // position as well as by identity.
        s->preparation = value->value.n32;
        return 0;
    case 0x16000A:
        // Bits for the pair test: 1 lets parallel polygons imprint each other, 2 imprints sides
        // that lie in the other polygon's plane.
        s->interpenetration = value->value.n32;
        return 0;
    case 0x16000B:
        s->fastLoopSize = value->value.n32;
        return 0;
    case 0x16000C:
        // The length below which a cut is not imprinted; zero or less imprints cuts of every
        // length.
        s->cuttingValue = value->value.d;
        return 0;
    case 0x16000D:
        // Nonzero keeps a cut polygon as one polygon with its cuts as edges inside it, instead of
        // splitting it.
        s->cuttingFlag = value->value.n32;
        return 0;
    case 0x16000E:
        s->stripOptions = value->value.n32;
        return 0;
    case 0x16000F:
        return RefinementExchange(*s, value);
    case 0x160010:
        s->progressInterval = value->value.n32;
        return 0;
    case 0x160011: {
        // NaN is held at the lower limit.
        const double angle = value->value.d >= 0.0001 ? std::fmin(value->value.d, 10.0) : 0.0001;
        // The angle is in radians here, is limited without a range warning, and only its cosine is
        // kept.
        s->simplifyCosine = std::cos(angle);
        return 0;
    }
    default:
        return kNotMine;
    }
}

void Put(LtData *value, LtTypeCode type, LtNat32 word)
{
    value->type = type;
    value->value.n32 = word;
}

void PutDouble(LtData *value, double d)
{
    value->type = LtTypeFloat;
    value->value.d = d;
}

// The counterpart of ControlSet, which also sets the type tag. An unknown code leaves the answer
// untouched.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    const RlGeometryOperatorsState *s = g_state.get();
    if (!s || !value)
        return kNotMine;
    switch (code) {
    case 0x160001:
        Put(value, LtTypeNat32, s->pollInterval);
        return 0;
    case 0x160002:
        Put(value, LtTypeBoolean, s->selfIntersect);
        return 0;
    case 0x160003:
        Put(value, LtTypeBoolean, s->imprintBoth);
        return 0;
    case 0x160005:
        PutDouble(value, s->distanceTolerance);
        return 0;
    case 0x160006:
        PutDouble(value, s->nearVertex);
        return 0;
    case 0x160007:
        // Turned back into the degrees that ControlSet takes.
        PutDouble(value, s->angleTolerance * kDegrees);
        return 0;
    case 0x160008:
        Put(value, LtTypeBoolean, s->alternativeStrips);
        return 0;
    case 0x160009:
        Put(value, LtTypeBoolean, s->preparation);
        return 0;
    case 0x16000A:
        Put(value, LtTypeBitfield, s->interpenetration);
        return 0;
    case 0x16000B:
        Put(value, LtTypeNat32, s->fastLoopSize);
        return 0;
    case 0x16000C:
        PutDouble(value, s->cuttingValue);
        return 0;
    case 0x16000D:
        Put(value, LtTypeBoolean, s->cuttingFlag);
        return 0;
    case 0x16000E:
        Put(value, LtTypeBitfield, s->stripOptions);
        return 0;
    case 0x16000F:
        value->type = LtTypeGenericPtr;
        // The handle is lent: no reference is added for the caller.
        value->value.ptr = s->refinement;
        return 0;
    case 0x160010:
        Put(value, LtTypeNat32, s->progressInterval);
        return 0;
    case 0x160011:
        PutDouble(value, std::acos(s->simplifyCosine));
        return 0;
    default:
        return kNotMine;
    }
}

// Triangulates every primitive of the current list in list order; the
// first failure stops the walk.
LtStatus TriangulateAll()
{
    LtReference *list = LiPrimitiveListGet();
    if (!list)
        return kRefused;
    // The list handle is the last node of the ring, so the walk starts at the node after it and
    // stops once the handle itself has been handled. The guard bounds a ring that never returns to
    // it.
    RlGenericReference *last = reinterpret_cast<RlGenericReference *>(list);
    RlGenericReference *node = last->next;
    for (size_t guard = 0; node && guard < (size_t(1) << 30); ++guard) {
        // A node that names no primitive is passed over.
        if (node->data) {
            const LtStatus status = LiPrimitiveTriangulate(static_cast<LtPrimitive>(node->data), 3);
            if (status)
                return status;
        }
        if (node == last)
            break;
        node = node->next;
    }
    return 0;
}

// Actions work on the current primitive list rather than on an argument. Without state, or for an
// unknown code, they are refused.
LtStatus Execute(LtNat32 code)
{
    if (!g_state)
        return kRefused;
    switch (code) {
    case 0x160001:
        return TriangulateAll();
    case 0x160002:
        return RlInterpenetrationExecute();
    case 0x160003: {
        LtReference *list = LiPrimitiveListGet();
        // The zero leaves members without the two-sided flag alone. Having no list counts as
        // success here, while triangulation refuses it.
        return list ? LiPrimitiveReferenceDuplicateSides(list, 0) : 0;
    }
    default:
        return kRefused;
    }
}

const char *ProcessName(void *argument)
{
    // The argument is a process number carried in a pointer and is never dereferenced. Number 1 is
    // the one Refresh and each interpenetration run put in the state.
    return reinterpret_cast<uintptr_t>(argument) == 1 ? "Interpenetration" : nullptr;
}

// Brings functions of differing signatures to one pointer type for the tables; a caller must
// convert back to the real signature before calling.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    // The lookup is read only: a request to set is refused and leaves the caller's pointer as it
    // was.
    if (set)
        return kRefusedCallback;
    if (!value)
        return kRefusedCallback;
    // The table is indexed by distance from the first code, so its order is part of the interface:
    // 0x160420 gives index 3, LiTriStripGetNext.
    if (code >= 0x16041D && code <= 0x160422) {
        const LtFunc meshes[] = {Fn(LiTriStripGetFlags),       Fn(LiTriStripGetPolygonDirection),
                                 Fn(LiTriStripGetFirstVertex), Fn(LiTriStripGetNext),
                                 Fn(LiTriMeshGetTriStrip),     Fn(LiPrimitiveTriMesh)};
        *value = meshes[code - 0x16041D];
        return 0;
    }
    if (code == 0x160423) {
        *value = Fn(LiPrimitiveDuplicateSides);
        return 0;
    }
    // Also in code order: 0x160402 gives index 2, LiPrimitiveConsistentPolygon.
    if (code >= 0x160400 && code <= 0x160406) {
        const LtFunc operators[] = {Fn(LiPrimitiveReferenceSimplifyMesh),
                                    Fn(LiPrimitiveSimplifyMesh),
                                    Fn(LiPrimitiveConsistentPolygon),
                                    Fn(LiPrimitiveReferenceConsistentParts),
                                    Fn(LiPrimitiveConsistentParts),
                                    Fn(LiPrimitiveReferenceReverse),
                                    Fn(LiPrimitiveReverse)};
        *value = operators[code - 0x160400];
        return 0;
    }
    // The codes from 0x160425 on, in code order.
    const LtFunc functions[] = {
        Fn(LiPrimitiveTriangulate), Fn(LiSegmentLoopTriangulate), Fn(LiSegmentLoopDestroy),
        Fn(LiSegmentLoopCreate),    Fn(LiSegmentDestroy),         Fn(LiSegmentCreate),
    };
    constexpr LtNat32 kBase = 0x160425;
    // Six entries cover 0x160425 to 0x16042A. Codes in the gaps between the ranges, such as
    // 0x160424, end here too and get a null pointer with the refusal.
    if (code < kBase || code - kBase >= sizeof functions / sizeof functions[0]) {
        *value = nullptr;
        return kRefusedCallback;
    }
    *value = functions[code - kBase];
    return 0;
}

// Refetched at every start: the kit's interrupt test and flags, and the
// progress process and progress interval reset.
LtStatus Refresh()
{
    // Both callers make sure the state exists before coming here.
    RlGeometryOperatorsState &s = *g_state;
    s.interruptTest = LiCallBackGet(0x1A001A);
    LtData flags{};
    // The flags pointer is taken only from a successful answer of pointer type; otherwise the one
    // held before stays.
    if (LiControlGet(0x10007, &flags) == 0 && flags.type == LtTypeGenericPtr)
        s.interruptFlags = static_cast<LtNat32 *>(flags.value.ptr);
    s.process = 1;
    // This overrides an interval set through control 0x160010 before a restart.
    s.progressInterval = 100;
    return RlTriMeshRegisterObjects(&s.objectsDeclared) | RlTriMeshRegisterArchive();
}

// Declared ahead because Initialise calls it to clean up.
LtStatus Terminate();

LtStatus Initialise()
{
    // A second initialisation fails and leaves the running state and its settings alone.
    if (g_state)
        return 0x20000006;
    g_state.reset(new (std::nothrow) RlGeometryOperatorsState);
    if (!g_state)
        return 2;
    // Both declarations are made even if the first reports something. Only bit 2 in the joined
    // status gives up the state; other bits let the start go on.
    const LtStatus declared = RlTriMeshPropertyDeclare() | RlMeshingRefinementPropertyDeclare();
    if (declared & 2) {
        g_state.reset();
        return declared;
    }
    // The default refinement meshes through the default callbacks.
    RlGeometryOperatorsState &s = *g_state;
    s.defaultCallBacks = LiMeshingCallBacksCreate();
    s.defaultRefinement = LiMeshingRefinementCreate();
    // Either one may have been made when the other failed; ending the module releases whichever
    // exists.
    if (!s.defaultCallBacks || !s.defaultRefinement) {
        Terminate();
        return 0x40000006;
    }
    LtData callbacks{};
    callbacks.type = LtTypeGenericPtr;
    callbacks.value.ptr = s.defaultCallBacks;
    LiMeshingRefinementSetCriterion(s.defaultRefinement, 4, &callbacks);
    return Refresh();
}

LtStatus Start()
{
    // A restart keeps the state, so controls hold their values except for what Refresh resets.
    return g_state ? Refresh() : kRefused;
}

LtStatus Terminate()
{
    // The record's destructor lets go of its refinements and callbacks.
    g_state.reset();
    return 0;
}

} // namespace

// Null outside the module's lifetime, so callers must test it, as the interpenetration entry
// points do.
RlGeometryOperatorsState *RlGeometryOperatorsStateGet()
{
    return g_state.get();
}

LtStatus LiEntryGeometryOperators(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kLiGeometryOperatorsModule},
        .initialise = Initialise,
        .name = "ligeops",
        .execute = Execute,
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164DE66},
        .multithreaded = {LtTypeBoolean, 0},
    };
    // With nowhere to put an answer, the query counts as handled.
    if (!answer)
        return 0;
    // The process name function is answered here, since the entry record below carries no member
    // for it; every other query goes through the record.
    if (query == 20) {
        answer->type = LtTypeFunc;
        answer->value.func = Fn(ProcessName);
        return 0;
    }
    return RlModuleEntryAnswer(kEntry, query, answer);
}
