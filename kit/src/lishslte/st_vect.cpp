// "vector": the render style of wireframe and hidden-line drawings. With
// "show all edges", or without the hidden-line renderer (module 25), it
// runs the wireframe pass in the line colour; otherwise the hidden-line
// pass, with the hidden-line controls set from its arguments for the one
// render and the driver's edge callbacks drawing every edge in the line
// colour.
#include "st_rstyl.h"

namespace
{

// Arguments, in index order.
enum : LtNat32
{
    kShowAllEdges,
    kLineColour,
    kVisibleEdges,
    kShowIntersections,
    kIgnoreEdges,
    kExcludeMarkedEdges,
    kEdgeRenderingFlags,
    kInterfaceClass,
    kCapabilities,
};
// State, by id.
enum : LtNat32
{
    kSavedIntersections,
    kSavedIgnoreComplement,
    kSavedVisibleEdges,
    kSavedMarked,
    kMarkedChanged,
    kControlsSaved,
    kNoHiddenLine,
    kCallbacksReplaced,
    kSavedEdgeFlag,
    kSavedEdgeGeometry,
};

constexpr LtNat32 kWireframePass = 0xA0001, kHiddenLinePass = 0x190001;
constexpr LtNat32 kHiddenLineModule = 25;
// Hidden-line controls.
constexpr LtNat32 kIgnoreControl = 0x190001, kVisibleControl = 0x190002, kIntersectionsControl = 0x190006,
                  kMarkedControl = 0x19001A;
// The value of control 0x19001A that leaves marked edges out.
constexpr LtNat32 kExcludeMarked = 0x400000;
// Driver callbacks the hidden-line pass draws edges through.
constexpr LtNat32 kEdgeFlagCallBack = 0x1A001F, kEdgeGeometryCallBack = 0x1A0030;
// Bit of "edge rendering flags": edges are drawn in the line colour.
constexpr LtNat32 kColourEdges = 0x1;
constexpr LtNat32 kCapabilityVector = 0x10;

bool Wireframe(void *data)
{
    return RlStFlag(data, kShowAllEdges) || RlStStateWord(data, kNoHiddenLine) != 0;
}

void SetState(void *data, LtNat32 id, LtNat32 type, LtNat32 value)
{
    RlStSetWord(data, kRlStUniform, id, type, value);
}

_LtDriver *CurrentDriver()
{
    return LiDriverGet();
}

void DriverColour(_LtDriver *driver, const double *rgb)
{
    LiDriverColourRGBFloat(driver, rgb);
}

// The edge-flag slot takes one argument, the edge-geometry slot two: the
// flag slot is given this forwarder so each slot is called with its own
// type.
LtStatus EdgeFlagColour(LtNat32 flags)
{
    return RlVectorEdgeColour(flags, 0);
}

// Saves a hidden-line control in its state and sets it to want when the
// two differ. A control that cannot be read is neither saved nor changed:
// its state then holds want, so the post-render finds nothing to restore.
void Override(void *data, LtNat32 code, LtNat32 type, LtNat32 state, LtNat32 want, LtNat32 stateType)
{
    LtNat32 held = 0;
    if (!RlStControlWord(code, &held)) {
        SetState(data, state, stateType, want);
        return;
    }
    SetState(data, state, stateType, held);
    if (held != want)
        RlStSetControlWord(code, type, want);
}

LtStatus SetFlags(void *data)
{
    RlStSetInterfaceClass(data, kInterfaceClass);
    RlStSetWord(data, kRlStArgument, kCapabilities, LtTypeBitfield, kCapabilityVector);
    return 0;
}

LtStatus Prepare(void *data)
{
    SetState(data, kNoHiddenLine, LtTypeBoolean, RlStModulePresent(kHiddenLineModule) ? 0 : 1);
    return 0;
}

LtStatus Evaluate(LtShaderPrototype, RlShaderGlobals *, void *data)
{
    RlStRunPass(Wireframe(data) ? kWireframePass : kHiddenLinePass);
    return 0;
}

LtStatus Prerender(void *data)
{
    _LtDriver *driver = CurrentDriver();
    if (Wireframe(data)) {
        if (driver) {
            double colour[3];
            RlStColour(data, kLineColour, colour);
            DriverColour(driver, colour);
        }
        return 0;
    }
    if (driver && (RlStWord(data, kEdgeRenderingFlags) & kColourEdges)) {
        LtFunc flag = nullptr, geometry = nullptr;
        LiDriverGetCallBack(driver, kEdgeFlagCallBack, &flag);
        LiDriverGetCallBack(driver, kEdgeGeometryCallBack, &geometry);
        RlStSetStatePointer(data, kSavedEdgeFlag, reinterpret_cast<void *>(flag));
        RlStSetStatePointer(data, kSavedEdgeGeometry, reinterpret_cast<void *>(geometry));
        LiDriverSetCallBack(driver, kEdgeFlagCallBack, reinterpret_cast<LtFunc>(EdgeFlagColour));
        LiDriverSetCallBack(driver, kEdgeGeometryCallBack, reinterpret_cast<LtFunc>(RlVectorEdgeColour));
        SetState(data, kCallbacksReplaced, LtTypeBoolean, 1);
    } else {
        RlStSetStatePointer(data, kSavedEdgeFlag, nullptr);
    }
    SetState(data, kControlsSaved, LtTypeBoolean, 1);
    Override(data, kIntersectionsControl, LtTypeBoolean, kSavedIntersections,
             RlStFlag(data, kShowIntersections) ? 1 : 0, LtTypeBoolean);
    Override(data, kVisibleControl, LtTypeBitfield, kSavedVisibleEdges, RlStWord(data, kVisibleEdges),
             LtTypeBitfield);
    // The control holds the edges drawn, the argument those left out.
    const LtNat32 ignore = RlStWord(data, kIgnoreEdges);
    LtNat32 held = 0;
    if (RlStControlWord(kIgnoreControl, &held)) {
        SetState(data, kSavedIgnoreComplement, LtTypeBitfield, ~held);
        if (ignore != ~held)
            RlStSetControlWord(kIgnoreControl, LtTypeBitfield, ~ignore);
    } else {
        SetState(data, kSavedIgnoreComplement, LtTypeBitfield, ignore);
    }
    if (RlStControlWord(kMarkedControl, &held)) {
        SetState(data, kSavedMarked, LtTypeBitfield, held);
        const bool exclude = RlStFlag(data, kExcludeMarkedEdges);
        if (exclude && held != kExcludeMarked) {
            RlStSetControlWord(kMarkedControl, LtTypeBitfield, kExcludeMarked);
            SetState(data, kMarkedChanged, LtTypeBoolean, 1);
        } else if (!exclude && held == kExcludeMarked) {
            RlStSetControlWord(kMarkedControl, LtTypeBitfield, 0);
            SetState(data, kMarkedChanged, LtTypeBoolean, 1);
        }
    }
    return 0;
}

LtStatus Postrender(void *data)
{
    if (RlStStateWord(data, kControlsSaved)) {
        const LtNat32 intersections = RlStStateWord(data, kSavedIntersections);
        if ((RlStFlag(data, kShowIntersections) ? 1u : 0u) != intersections)
            RlStSetControlWord(kIntersectionsControl, LtTypeBoolean, intersections);
        const LtNat32 complement = RlStStateWord(data, kSavedIgnoreComplement);
        if (RlStWord(data, kIgnoreEdges) != complement)
            RlStSetControlWord(kIgnoreControl, LtTypeBitfield, ~complement);
        const LtNat32 visible = RlStStateWord(data, kSavedVisibleEdges);
        if (RlStWord(data, kVisibleEdges) != visible)
            RlStSetControlWord(kVisibleControl, LtTypeBitfield, visible);
        if (RlStStateWord(data, kMarkedChanged)) {
            RlStSetControlWord(kMarkedControl, LtTypeBitfield, RlStStateWord(data, kSavedMarked));
            SetState(data, kMarkedChanged, LtTypeBoolean, 0);
        }
        SetState(data, kControlsSaved, LtTypeBoolean, 0);
    }
    _LtDriver *driver = CurrentDriver();
    if (driver && RlStStateWord(data, kCallbacksReplaced)) {
        // The saved callbacks are put back once: a later render that does
        // not replace them must not restore these (by then stale) ones.
        if (void *flag = RlStStatePointer(data, kSavedEdgeFlag))
            LiDriverSetCallBack(driver, kEdgeFlagCallBack, reinterpret_cast<LtFunc>(flag));
        if (void *geometry = RlStStatePointer(data, kSavedEdgeGeometry))
            LiDriverSetCallBack(driver, kEdgeGeometryCallBack, reinterpret_cast<LtFunc>(geometry));
        const double black[3] = {0, 0, 0};
        DriverColour(driver, black);
        SetState(data, kCallbacksReplaced, LtTypeBoolean, 0);
    }
    return 0;
}

const RlStRange kAtLeastZero = RlStAtLeast(0), kUnit = RlStBetween(0, 1);
constexpr LtNat32 kVisibleMask[] = {0xD}, kIgnoreMask[] = {0xF216}, kFlagsMask[] = {0x1};

LtData Colour(double r, double g, double b)
{
    LtData v{};
    v.type = LtTypeColour;
    v.value.v[0] = r;
    v.value.v[1] = g;
    v.value.v[2] = b;
    return v;
}

RlStArgument Own(LtNat32 id, const char *name, LtData fallback)
{
    return {.kind = RlStKind::Own, .id = id, .name = name, .fallback = fallback, .version = kRlVersion70};
}

} // namespace

LtStatus RlVectorEdgeColour(LtNat32, LtNat32)
{
    _LtDriver *driver = CurrentDriver();
    if (!driver)
        return 0;
    double colour[3] = {0, 0, 0};
    LtShader style = RlRenderStyleGetCurrent();
    if (style) {
        LtData v{};
        if (LtStatus status = LiShaderGetArg(style, "line colour", &v))
            return status;
        for (int i = 0; i < 3; ++i)
            colour[i] = v.value.v[i];
    }
    return LiDriverColourRGBFloat(driver, colour);
}

LtStatus rls_vector_interface(void)
{
    RlStArgument lineColour = Own(24, "line colour", Colour(0, 0, 0));
    lineColour.limits = &kAtLeastZero;
    lineColour.second = &kUnit;
    RlStArgument visible = Own(25, "visible edges", RlDataNat32(8, LtTypeBitfield));
    visible.limitValues = kVisibleMask;
    RlStArgument ignore = Own(27, "ignore edges", RlDataNat32(0xF010, LtTypeBitfield));
    ignore.limitValues = kIgnoreMask;
    RlStArgument flags = Own(29, "edge rendering flags", RlDataNat32(1, LtTypeBitfield));
    flags.limitValues = kFlagsMask;
    flags.version = kRlVersion73;
    const RlStArgument arguments[] = {
        Own(23, "show all edges", RlDataNat32(1, LtTypeBoolean)),
        lineColour,
        visible,
        Own(26, "show intersections", RlDataNat32(0, LtTypeBoolean)),
        ignore,
        Own(28, "exclude marked edges", RlDataNat32(1, LtTypeBoolean)),
        flags,
        RlStInterfaceClassArgument(),
        RlStCapabilitiesArgument(),
    };
    static const RlStUniform kUniforms[] = {
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeBitfield, 0x100},
        {"Unnamed", LtTypeBitfield, 0x100},   {"Unnamed", LtTypeBitfield, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeBoolean, 0x100},    {"Unnamed", LtTypeBoolean, 0x100},
        {"Unnamed", LtTypeGenericPtr, 0x100}, {"Unnamed", LtTypeGenericPtr, 0x100},
    };
    return RlStConstruct({
        .shaderClass = kRlStInterfaceClass,
        .name = "vector",
        .version = kRlVersion70,
        .arguments = arguments,
        .uniforms = kUniforms,
        .defaultFlags = RL_ST_DEFAULT_FLAGS,
        .evaluate = Evaluate,
        .prepare = Prepare,
        .setFlags = SetFlags,
        .release = RlStNothing,
        .prerender = Prerender,
        .postrender = Postrender,
    });
}
