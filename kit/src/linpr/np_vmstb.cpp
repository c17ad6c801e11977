// The NPR module's names for the kit's interpreter, in the kit's stub
// convention (ss_vmstb.h).
//
// Interpreted code comes from plug-in archives and documents. The
// per-primitive settings take primitives by handle key and numbers, so
// they are callable, and the edge material goes by key as the shading
// module's materials do (the module lends it: the program never destroys
// it). The edge, list and background functions take or hand out host
// records: those names stay registered, so programs naming them resolve,
// but each answers 0x20000012 and calls nothing. The two debug functions
// do nothing and answer no result.
#include "np_state.h"

#include "ss_vmstb.h"

namespace
{

using namespace rlvm;
using Prim = K<_LtPrimitive>;

// A material by key, or 0 for none (which restores the module's default).
struct MaterialOrNone
{
    using type = _LtMaterial *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0 || K<_LtMaterial>::Get(call, a, i, out);
    }
};

// A material the module lends the program: a key without a destroy
// function (0 for none).
struct LentMaterial
{
    static constexpr bool needsHandles = true;
    static LtStatus Put(const RlVmCall &call, LtData *r, _LtMaterial *material)
    {
        r->type = 0;
        r->value.n32 = material ? call.handles->Add(material, RlVmHandles::Kind<_LtMaterial>(), nullptr) : 0;
        return r->value.n32;
    }
};


void DebugWord(LtNat32) {}

LtStatus AddHintPoint(const double *point)
{
    return LiNPRAddHintPoint(reinterpret_cast<const LtPoint *>(point));
}

#define RL_GET_REAL(Name)                                                                                    \
    {                                                                                                        \
        "LiPrimitiveGetNPR" #Name, RL_VM_STUB(LiPrimitiveGetNPR##Name, RReal, Prim)                          \
    }
#define RL_SET_REAL(Name)                                                                                    \
    {                                                                                                        \
        "LiPrimitiveSetNPR" #Name, RL_VM_STUB(LiPrimitiveSetNPR##Name, RWord, Prim, R)                       \
    }
#define RL_GET_WORD(Name)                                                                                    \
    {                                                                                                        \
        "LiPrimitiveGetNPR" #Name, RL_VM_STUB(LiPrimitiveGetNPR##Name, RWord, Prim)                          \
    }
#define RL_SET_WORD(Name)                                                                                    \
    {                                                                                                        \
        "LiPrimitiveSetNPR" #Name, RL_VM_STUB(LiPrimitiveSetNPR##Name, RWord, Prim, W<LtInt32>)              \
    }

// The first name is the table's probe.
const RlVmTableRow kStubs[] = {
    {"LiEntryNPR", rlvm::EntryStub<LiEntryNPR>},
    {"LiNPRAddHintPoint", RL_VM_STUB(AddHintPoint, RWord, P<const double, 3>)},
    {"LiNPRBackgroundCreate", nullptr},
    {"LiNPRBackgroundDestroy", nullptr},
    {"LiNPRBackgroundSample", nullptr},
    {"LiNPREdgeCopy", nullptr},
    {"LiNPREdgeCreateFromHPoints", nullptr},
    {"LiNPREdgeCreateFromPoints", nullptr},
    {"LiNPREdgeCreateFromVerts", nullptr},
    {"LiNPREdgeDebug", RL_VM_STUB(DebugWord, RNone, W<LtNat32>)},
    {"LiNPREdgeDestroy", nullptr},
    {"LiNPREdgeReferenceAppend", nullptr},
    {"LiNPREdgeReferenceCopy", nullptr},
    {"LiNPREdgeReferenceCreate", nullptr},
    {"LiNPREdgeReferenceDebug", RL_VM_STUB(DebugWord, RNone, W<LtNat32>)},
    {"LiNPREdgeReferenceDestroy", nullptr},
    {"LiNPREdgeReferenceRemove", nullptr},
    {"LiNPRResetHintPoints", RL_VM_STUB(LiNPRResetHintPoints, RWord)},
    RL_GET_WORD(EdgeEnabled),
    RL_GET_REAL(EdgeFarZ),
    RL_GET_REAL(EdgeFarZSize),
    RL_GET_WORD(EdgeGroup),
    {"LiPrimitiveGetNPREdgeMaterial", RL_VM_STUB(LiPrimitiveGetNPREdgeMaterial, LentMaterial, Prim)},
    RL_GET_REAL(EdgeNearZ),
    RL_GET_REAL(EdgeNearZSize),
    RL_GET_REAL(EdgeSilhouetteMul),
    RL_GET_WORD(EdgeSketchyFlag),
    RL_GET_REAL(EdgeSketchyThinMul),
    RL_GET_WORD(WobbleEnabled),
    RL_GET_REAL(WobbleInterval),
    {"LiPrimitiveGetNPRWobbleNoise1",
     RL_VM_STUB(LiPrimitiveGetNPRWobbleNoise1, RWord, Prim, P<double, 1>, P<double, 1>)},
    {"LiPrimitiveGetNPRWobbleNoise2",
     RL_VM_STUB(LiPrimitiveGetNPRWobbleNoise2, RWord, Prim, P<double, 1>, P<double, 1>)},
    RL_GET_REAL(WobbleRandom),
    RL_GET_WORD(WobbleUseObjCoors),
    RL_SET_WORD(EdgeEnabled),
    RL_SET_REAL(EdgeFarZ),
    RL_SET_REAL(EdgeFarZSize),
    RL_SET_WORD(EdgeGroup),
    {"LiPrimitiveSetNPREdgeMaterial", RL_VM_STUB(LiPrimitiveSetNPREdgeMaterial, RWord, Prim, MaterialOrNone)},
    RL_SET_REAL(EdgeNearZ),
    RL_SET_REAL(EdgeNearZSize),
    RL_SET_REAL(EdgeSilhouetteMul),
    RL_SET_WORD(EdgeSketchyFlag),
    RL_SET_REAL(EdgeSketchyThinMul),
    RL_SET_WORD(WobbleEnabled),
    RL_SET_REAL(WobbleInterval),
    {"LiPrimitiveSetNPRWobbleNoise1", RL_VM_STUB(LiPrimitiveSetNPRWobbleNoise1, RWord, Prim, R, R)},
    {"LiPrimitiveSetNPRWobbleNoise2", RL_VM_STUB(LiPrimitiveSetNPRWobbleNoise2, RWord, Prim, R, R)},
    RL_SET_REAL(WobbleRandom),
    RL_SET_WORD(WobbleUseObjCoors),
};
static_assert(sizeof kStubs / sizeof kStubs[0] == 50);

#undef RL_GET_REAL
#undef RL_SET_REAL
#undef RL_GET_WORD
#undef RL_SET_WORD

} // namespace

const RlVmTableRow *RlNPRInterpreterTable(size_t *count)
{
    *count = sizeof kStubs / sizeof kStubs[0];
    return kStubs;
}

LtStatus RlNPRRegisterInterpreterNames()
{
    return RlVmRegisterTable(kStubs);
}
