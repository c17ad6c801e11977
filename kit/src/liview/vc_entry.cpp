// The view module's entry (module 9, "liview"): its answers to the module
// queries, its controls (navigation and the matrix views' evaluation
// flags), the call table through which other modules reach the view
// functions, and its initialise, start, pre-terminate and terminate
// routines.
#include "ss_entry.h"
#include "vc_vars.h"

// The clipped polygons of the primitive model.
LI_EXPORT LtNat32 LiPolygonClip(struct _LtPrimitive *primitive, void *polygon);
LI_EXPORT LtNat32 LiPrimitiveProject(struct _LtPrimitive *primitive);
LI_EXPORT LtNat32 LiPrimitiveProjectAndClip(struct _LtPrimitive *primitive);
LI_EXPORT void *RlPolygonClipToRegion(struct _LtPrimitive *primitive, void *polygon, const LtNat32 *planes,
                                      const double *bounds, LtNat32 count);
LI_EXPORT LtStatus RlPolygonClipFree(struct _LtPrimitive *primitive, void *polygon, void *source);

// The interpreter's table of the view functions (vc_vmstb.cpp).
LtStatus RlViewInterpreterRegister();

namespace
{

constexpr LtNat32 kControlGeneral = 0x90001;
constexpr LtNat32 kControlClipping = 0x90002;
constexpr LtNat32 kControlAction = 0x90003;
constexpr LtNat32 kControlMargin = 0x90005;
constexpr LtNat32 kControlMatrixFlags = 0x90006;

constexpr const char kBuildText[] = "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60";

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlViewState *s = RlViewStateGet();
    if (!s || !value)
        return kRlViewBadArgument;
    RlViewNavigation &nav = s->navigation;
    switch (code) {
    case kControlGeneral:
    case kControlClipping: {
        if (value->type != LtTypeBoolean)
            return kRlViewBadArgument;
        const LtNat32 bit = code == kControlGeneral ? kRlNavigationGeneral : kRlNavigationClipping;
        nav.controls = value->value.n32 ? nav.controls | bit : nav.controls & ~bit;
        return 0;
    }
    case kControlAction:
        nav.action = value->value.n32;
        return 0;
    case kControlMargin:
        nav.margin = (value->value.d > 49 ? 49 : value->value.d) * 0.01;
        return 0;
    case kControlMatrixFlags:
        s->controlFlags = value->value.n32;
        return 0;
    default:
        return kRlViewBadArgument;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlViewState *s = RlViewStateGet();
    if (!s || !value)
        return kRlViewBadArgument;
    const RlViewNavigation &nav = s->navigation;
    switch (code) {
    case kControlGeneral:
        *value = RlDataNat32(nav.controls & kRlNavigationGeneral, LtTypeBoolean);
        return 0;
    case kControlClipping:
        *value = RlDataNat32(nav.controls & kRlNavigationClipping, LtTypeBoolean);
        return 0;
    case kControlAction:
        *value = RlDataNat32(nav.action, LtTypeEnum);
        return 0;
    case kControlMargin:
        *value = RlDataReal(nav.margin * 100, LtTypeFloat);
        return 0;
    case kControlMatrixFlags:
        *value = RlDataNat32(s->controlFlags, LtTypeBitfield);
        return 0;
    default:
        return kRlViewBadArgument;
    }
}

template <auto F>
LtFunc Fn()
{
    return reinterpret_cast<LtFunc>(F);
}

// The view functions from code 0x90400 on, in code order.
const LtFunc kApi[] = {
    Fn<LiViewEvaluate>(),
    Fn<LiViewParamGet>(),
    Fn<LiViewGetParameter>(),
    Fn<LiViewGetType>(),
    nullptr, // LiPolygonClip
    nullptr, // LiPrimitiveProjectAndClip
    nullptr, // LiPrimitiveProject
    Fn<LiPathPoint4>(),
    Fn<LiPathPoint3>(),
    Fn<LiPathEnd>(),
    Fn<LiPathBegin>(),
    Fn<LiViewClassifyScreenPoints>(),
    Fn<LiViewProjectBoundsToImage>(),
    Fn<LiViewProjectImageToWorld>(),
    Fn<LiViewProjectScreenToWorld>(),
    Fn<LiViewProjectScreenToImage>(),
    Fn<LiViewProjectWorldToImage>(),
    Fn<LiViewProjectWorldToScreen>(),
    Fn<LiViewGetGeneralClipping>(),
    Fn<LiViewSetGeneralClipping>(),
    Fn<LiViewAutoClipping>(),
    Fn<LiViewGetBoundsClipping>(),
    Fn<LiViewGetClipping>(),
    Fn<LiViewSetClipping>(),
    Fn<LiViewGetViewport>(),
    Fn<LiViewSetViewport>(),
    Fn<LiViewScaleImage>(),
    Fn<LiViewGetSubImage>(),
    Fn<LiViewSetSubImage>(),
    Fn<LiViewGetResolution>(),
    Fn<LiViewSetResolution>(),
    Fn<LiViewGetShutterInterval>(),
    Fn<LiViewSetShutterInterval>(),
    Fn<LiViewSetProjection>(),
    Fn<LiViewFit>(),
    Fn<LiViewSetViewUp>(),
    Fn<LiViewUpTrack>(),
    Fn<LiViewWalk>(),
    Fn<LiViewMove>(),
    Fn<LiViewZoom>(),
    Fn<LiViewRoll>(),
    Fn<LiViewPan>(),
    Fn<LiViewTrack>(),
    Fn<LiViewOrbit>(),
    Fn<LiViewGetGeneral>(),
    Fn<LiViewSetGeneral>(),
    Fn<LiViewGetOpenGLViewingVolume>(),
    Fn<LiViewSetOpenGLViewingVolume>(),
    Fn<LiViewGetOpenGLMatrices>(),
    Fn<LiViewSetOpenGLMatrices>(),
    Fn<LiViewGetPinhole>(),
    Fn<LiViewSetPinhole>(),
    Fn<LiViewGetMatrices>(),
    Fn<LiViewSetMatrices>(),
    Fn<LiViewSize>(),
    Fn<LiViewCompare>(),
    Fn<LiViewPop>(),
    Fn<LiViewPush>(),
    Fn<LiViewGet>(),
    Fn<LiViewSet>(),
    Fn<LiViewDestroy>(),
    Fn<LiViewDebug>(),
    Fn<LiViewCopy>(),
    Fn<LiViewCreate>(),
};
constexpr LtNat32 kApiFirst = 0x90400;

// The routine of a code; none for an unknown code or a function whose
// module is not linked.
LtFunc Routine(LtNat32 code)
{
    switch (code) {
    case 0x90001:
        return reinterpret_cast<LtFunc>(RlPolygonClipToRegion);
    case 0x90002:
        return reinterpret_cast<LtFunc>(RlPolygonClipFree);
    case 0x90404:
        return reinterpret_cast<LtFunc>(LiPolygonClip);
    case 0x90405:
        return reinterpret_cast<LtFunc>(LiPrimitiveProjectAndClip);
    case 0x90406:
        return reinterpret_cast<LtFunc>(LiPrimitiveProject);
    default:
        break;
    }
    if (code < kApiFirst || code - kApiFirst >= sizeof kApi / sizeof kApi[0])
        return nullptr;
    return kApi[code - kApiFirst];
}

LtStatus CallBacks(int flags, LtNat32 code, LtFunc *value)
{
    if (!value)
        return kRlViewBadArgument;
    *value = nullptr;
    if (flags)
        return kRlViewBadArgument;
    *value = Routine(code);
    return *value ? 0 : kRlViewBadArgument;
}

LtStatus Initialise()
{
    // The view state (context slot 9) holds the views, the kinds' table,
    // the built-in default view and the navigation controls with their
    // defaults. The kinds' shader classes go into the shader database; a
    // class that cannot be made is missing (the database reports it), and
    // views cannot take it.
    LtStatus status = RlViewStateRegister();
    if (!(status & 2))
        RlViewClassesDefine();
    return status;
}

LtStatus Start()
{
    // The database may have started after this module: the classes still
    // missing are defined now.
    RlViewClassesDefine();
    return RlViewInterpreterRegister();
}

LtStatus PreTerminate()
{
    return RlViewDefaultRelease();
}

LtStatus Terminate()
{
    return RlViewStateUnregister();
}

} // namespace

LtStatus LiEntryView(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlViewModule},
        .initialise = Initialise,
        .name = "liview",
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048328},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x41811014},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    if (query == 21) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(PreTerminate);
        return 0;
    }
    return RlModuleEntryAnswer(kEntry, query, answer);
}
