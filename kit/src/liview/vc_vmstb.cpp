// Interpreter stubs of the view module, in the kit's stub convention
// (ss_vmstb.h): the 67 names of the view functions, each bound to a stub
// of its own; points, matrices, boxes and out-values live in the calling
// program's arena, and a view argument is 0, the current view.
//
// Interpreted code comes from plug-in archives and documents, so it may
// read the view and project through it but not change which view the
// kit renders. The names below without a stub stay registered, so that
// programs naming them still resolve, but they answer 0x20000012 and call
// nothing:
// - the module entry (LiEntryView): it hands out host functions;
// - creation, copying, destruction, the current view and the stack
//   (LiViewCreate, LiViewCopy, LiViewDestroy, LiViewGet, LiViewSet,
//   LiViewPush, LiViewPop): a view is a host object, and making one
//   current changes every later render;
// - every setter and navigation operation: they change the view the
//   application set up;
// - typed-value queries (LiViewGetParameter, LiViewParamGet): their
//   values include host pointers;
// - the interface cell (LiViewGetInterface, LiViewSetInterface) and the
//   primitive projections and clipping (LiPolygonClip,
//   LiPrimitiveProject, LiPrimitiveProjectAndClip): they take or hand out
//   host objects.
#include "ss_vmstb.h"
#include "vc_vars.h"

namespace
{

using namespace rlvm;

// The view argument: 0 alone, the current view.
struct V
{
    using type = LtView;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0;
    }
};

// An out-argument the stub never lets the function fill: 0 alone.
struct None
{
    using type = void **;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0;
    }
};

// The homogeneous screen points of LiViewClassifyScreenPoints: four
// doubles each, the count being parameter 0.
struct HPoints
{
    using type = const double *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        double *at = nullptr;
        if (!Span<double>(call, Word(a[i]), 4 * Word(a[0]), at, Word(a[0]) == 0))
            return false;
        out = at;
        return true;
    }
};

template <typename T, size_t N>
using In = P<const T, N>;
template <typename T, size_t N = 1>
using Out = P<T, N>;
template <typename T, size_t N = 1>
using Maybe = P<T, N, true>;

// The 67 names in byte order; the first is the probe.
constexpr RlVmTableRow kStubs[] = {
    {"LiEntryView", nullptr},
    {"LiPathBegin", RL_VM_STUB(LiPathBegin, RWord)},
    {"LiPathEnd", RL_VM_STUB(LiPathEnd, RWord)},
    {"LiPathPoint3", RL_VM_STUB(LiPathPoint3, RWord, In<double, 3>)},
    {"LiPathPoint4", RL_VM_STUB(LiPathPoint4, RWord, In<double, 4>)},
    {"LiPolygonClip", nullptr},
    {"LiPrimitiveProject", nullptr},
    {"LiPrimitiveProjectAndClip", nullptr},
    {"LiViewAutoClipping", nullptr},
    {"LiViewClassifyScreenPoints", RL_VM_STUB(LiViewClassifyScreenPoints, RWord, W<LtNat32>, HPoints)},
    {"LiViewCompare", RL_VM_STUB(LiViewCompare, RWord, V, V, W<LtNat32>, Out<LtNat32>)},
    {"LiViewCopy", nullptr},
    {"LiViewCreate", nullptr},
    {"LiViewDebug", RL_VM_STUB(LiViewDebug, RWord, V)},
    {"LiViewDestroy", nullptr},
    {"LiViewEvaluate", RL_VM_STUB(LiViewEvaluate, RWord, V)},
    {"LiViewFit", nullptr},
    {"LiViewGet", nullptr},
    {"LiViewGetBoundsClipping",
     RL_VM_STUB(LiViewGetBoundsClipping, RWord, V, Maybe<const double, 6>, Out<double>, Out<double>)},
    {"LiViewGetClipping", RL_VM_STUB(LiViewGetClipping, RWord, V, Out<double>, Out<double>)},
    {"LiViewGetGeneral",
     RL_VM_STUB(LiViewGetGeneral, RWord, V, Out<double, 3>, Out<double, 3>, Out<double, 3>, Out<LtNat32>,
                Out<double>, Maybe<double, 3>, Maybe<double, 3>)},
    {"LiViewGetGeneralClipping", RL_VM_STUB(LiViewGetGeneralClipping, RWord, V, Maybe<double>)},
    {"LiViewGetInterface", nullptr},
    {"LiViewGetMatrices", RL_VM_STUB(LiViewGetMatrices, RWord, V, Maybe<double, 16>, Maybe<double, 16>)},
    {"LiViewGetOpenGLMatrices",
     RL_VM_STUB(LiViewGetOpenGLMatrices, RWord, V, Maybe<double, 16>, Maybe<double, 16>)},
    {"LiViewGetOpenGLViewingVolume",
     RL_VM_STUB(LiViewGetOpenGLViewingVolume, RWord, V, Out<LtNat32>, Out<double>, Out<double>, Out<double>,
                Out<double>, Out<double>, Out<double>)},
    {"LiViewGetParameter", nullptr},
    {"LiViewGetPinhole", RL_VM_STUB(LiViewGetPinhole, RWord, V, Out<double, 3>, Out<double, 3>,
                                    Out<double, 3>, Out<LtNat32>, Out<double>)},
    {"LiViewGetResolution",
     RL_VM_STUB(LiViewGetResolution, RWord, V, Maybe<LtNat32>, Maybe<LtNat32>, Maybe<double>)},
    {"LiViewGetShutterInterval", RL_VM_STUB(LiViewGetShutterInterval, RReal, V)},
    {"LiViewGetSubImage", RL_VM_STUB(LiViewGetSubImage, RWord, V, Out<LtNat32, 4>)},
    {"LiViewGetType", RL_VM_STUB(LiViewGetType, RWord, V, Out<LtNat32>, None)},
    {"LiViewGetViewport", RL_VM_STUB(LiViewGetViewport, RWord, V, Out<int32_t, 4>)},
    {"LiViewMove", nullptr},
    {"LiViewOrbit", nullptr},
    {"LiViewPan", nullptr},
    {"LiViewParamGet", nullptr},
    {"LiViewPop", nullptr},
    {"LiViewProjectBoundsToImage",
     RL_VM_STUB(LiViewProjectBoundsToImage, RWord, In<double, 6>, Out<int32_t, 4>)},
    {"LiViewProjectImageToWorld",
     RL_VM_STUB(LiViewProjectImageToWorld, RWord, In<int32_t, 2>, Out<double, 3>, Out<double, 3>)},
    {"LiViewProjectScreenToImage",
     RL_VM_STUB(LiViewProjectScreenToImage, RWord, In<double, 4>, Out<int32_t, 2>)},
    {"LiViewProjectScreenToWorld",
     RL_VM_STUB(LiViewProjectScreenToWorld, RWord, In<double, 4>, Out<double, 3>)},
    {"LiViewProjectWorldToImage",
     RL_VM_STUB(LiViewProjectWorldToImage, RWord, In<double, 3>, Out<int32_t, 2>)},
    {"LiViewProjectWorldToScreen",
     RL_VM_STUB(LiViewProjectWorldToScreen, RWord, In<double, 3>, Out<double, 4>)},
    {"LiViewPush", nullptr},
    {"LiViewRoll", nullptr},
    {"LiViewScaleImage", nullptr},
    {"LiViewSet", nullptr},
    {"LiViewSetClipping", nullptr},
    {"LiViewSetGeneral", nullptr},
    {"LiViewSetGeneralClipping", nullptr},
    {"LiViewSetInterface", nullptr},
    {"LiViewSetMatrices", nullptr},
    {"LiViewSetOpenGLMatrices", nullptr},
    {"LiViewSetOpenGLViewingVolume", nullptr},
    {"LiViewSetPinhole", nullptr},
    {"LiViewSetProjection", nullptr},
    {"LiViewSetResolution", nullptr},
    {"LiViewSetShutterInterval", nullptr},
    {"LiViewSetSubImage", nullptr},
    {"LiViewSetViewUp", nullptr},
    {"LiViewSetViewport", nullptr},
    {"LiViewSize", RL_VM_STUB(LiViewSize, RWord)},
    {"LiViewTrack", nullptr},
    {"LiViewUpTrack", nullptr},
    {"LiViewWalk", nullptr},
    {"LiViewZoom", nullptr},
};
static_assert(sizeof kStubs / sizeof kStubs[0] == 67);

} // namespace

const RlVmTableRow *RlViewInterpreterTable(size_t *count)
{
    *count = sizeof kStubs / sizeof kStubs[0];
    return kStubs;
}

LtStatus RlViewInterpreterRegister()
{
    return RlVmRegisterTable(kStubs);
}
