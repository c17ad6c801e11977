// Interpreter stubs of the transforms module, in the kit's stub convention
// (ss_vmstb.h): transforms are handle keys of the program, points, vectors,
// matrices and boxes live in its arena.
//
// Left out (registered, answering 0x20000012, and outside the kit's
// allow-list of ss_vmstb.cpp):
// - the module entry (LiEntryTransforms): it hands out host functions;
// - class creation, naming and destruction, procedural creation and
//   callback setting (LiTransformClassCreate, LiTransformClassSetName,
//   LiTransformClassDestroy, LiTransformCreateProcedural,
//   LiTransformClassSetCallBack): a class is a table of host functions
//   and a procedural transform carries a host pointer;
// - LiTransformAssign: its slot holds a host pointer;
// - LiPrimitiveGetTransform: it hands out a transform without a reference
//   of its own, which a key would outlive.
#include "ss_state.h"
#include "ss_vmstb.h"
#include "xf_procl.h"

#include <array>
#include <iterator>

namespace
{

using namespace rlvm;

// A transform by key, or 0 for none (the identity).
struct T
{
    using type = LtTransform;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0 || K<_LtTransform>::Get(call, a, i, out);
    }
};

// A transform by key, required.
using TK = K<_LtTransform>;

void Free(_LtTransform *t)
{
    LiTransformDestroy(t);
}

using NewKey = RKey<_LtTransform, Free>;

LtStatus SetTransform(_LtPrimitive *primitive, LtTransform transform)
{
    return LiPrimitiveSetTransform ? LiPrimitiveSetTransform(primitive, transform) : kRlXformRefused;
}

template <size_t N>
using In = P<const LtFloat, N>;
template <size_t N>
using Out = P<LtFloat, N>;

constexpr RlVmTableRow kStubs[] = {
    {"LiEntryTransforms", nullptr},
    {"LiPrimitiveGetTransform", nullptr},
    {"LiPrimitiveSetTransform", RL_VM_STUB(SetTransform, RWord, K<_LtPrimitive>, T)},
    {"LiTransformAssign", nullptr},
    {"LiTransformBounds", RL_VM_STUB(LiTransformBounds, RWord, Out<6>, In<6>, T)},
    {"LiTransformClassCreate", nullptr},
    {"LiTransformClassDestroy", nullptr},
    {"LiTransformClassSetCallBack", nullptr},
    {"LiTransformClassSetName", nullptr},
    {"LiTransformConcatenate", RL_VM_STUB(LiTransformConcatenate, RWord, TK, T)},
    {"LiTransformCopy", RL_VM_STUB(LiTransformCopy, NewKey, TK)},
    {"LiTransformCreate", RL_VM_STUB(LiTransformCreate, NewKey)},
    {"LiTransformCreateProcedural", nullptr},
    {"LiTransformDebug", RL_VM_STUB(LiTransformDebug, RWord, T)},
    {"LiTransformDefine", RL_VM_STUB(LiTransformDefine, NewKey, In<16>)},
    {"LiTransformDestroy", RL_VM_STUB(LiTransformDestroy, RWord, KDrop<_LtTransform>)},
    {"LiTransformDoubleHPoint", RL_VM_STUB(LiTransformDoubleHPoint, RWord, Out<4>, In<4>, T)},
    {"LiTransformDoubleNormal", RL_VM_STUB(LiTransformDoubleNormal, RWord, Out<3>, In<3>, In<3>, T)},
    {"LiTransformDoublePlane", RL_VM_STUB(LiTransformDoublePlane, RWord, Out<4>, In<3>, In<3>, T)},
    {"LiTransformDoublePlaneEquation", RL_VM_STUB(LiTransformDoublePlaneEquation, RWord, Out<4>, In<4>, T)},
    {"LiTransformDoublePoint", RL_VM_STUB(LiTransformDoublePoint, RWord, Out<3>, In<3>, T)},
    {"LiTransformDoubleVector", RL_VM_STUB(LiTransformDoubleVector, RWord, Out<3>, In<3>, T)},
    {"LiTransformGetComponents", RL_VM_STUB(LiTransformGetComponents, RWord, T, Out<16>)},
    {"LiTransformGetMatrix", RL_VM_STUB(LiTransformGetMatrix, RWord, T, Out<16>)},
    {"LiTransformGetType", RL_VM_STUB(LiTransformGetType, RWord, T)},
    {"LiTransformHPoint", RL_VM_STUB(LiTransformHPoint, RWord, Out<4>, In<4>, T)},
    {"LiTransformInverseDoubleNormal",
     RL_VM_STUB(LiTransformInverseDoubleNormal, RWord, Out<3>, In<3>, In<3>, T)},
    {"LiTransformInverseDoublePoint", RL_VM_STUB(LiTransformInverseDoublePoint, RWord, Out<3>, In<3>, T)},
    {"LiTransformInverseNormal", RL_VM_STUB(LiTransformInverseNormal, RWord, Out<3>, In<3>, In<3>, T)},
    {"LiTransformInversePoint", RL_VM_STUB(LiTransformInversePoint, RWord, Out<3>, In<3>, T)},
    {"LiTransformInverseVector", RL_VM_STUB(LiTransformInverseVector, RWord, Out<3>, In<3>, T)},
    {"LiTransformInvert", RL_VM_STUB(LiTransformInvert, RWord, T)},
    {"LiTransformMirror", RL_VM_STUB(LiTransformMirror, RWord, TK, In<3>, In<3>)},
    {"LiTransformNormal", RL_VM_STUB(LiTransformNormal, RWord, Out<3>, In<3>, In<3>, T)},
    {"LiTransformPlane", RL_VM_STUB(LiTransformPlane, RWord, Out<4>, In<3>, In<3>, T)},
    {"LiTransformPlaneEquation", RL_VM_STUB(LiTransformPlaneEquation, RWord, Out<4>, In<4>, T)},
    {"LiTransformPoint", RL_VM_STUB(LiTransformPoint, RWord, Out<3>, In<3>, T)},
    {"LiTransformReset", RL_VM_STUB(LiTransformReset, RWord, T)},
    {"LiTransformRotateAxis",
     RL_VM_STUB(LiTransformRotateAxis, RWord, TK, P<const LtFloat, 3, true>, In<3>, R)},
    {"LiTransformRotateMatrix", RL_VM_STUB(LiTransformRotateMatrix, RWord, TK, In<3>, In<3>, In<3>)},
    {"LiTransformScale", RL_VM_STUB(LiTransformScale, RWord, TK, R, R, R)},
    {"LiTransformSetType", RL_VM_STUB(LiTransformSetType, RWord, T, W<LtNat32>)},
    {"LiTransformSkew", RL_VM_STUB(LiTransformSkew, RWord, TK, In<3>, In<3>, R)},
    {"LiTransformTranslate", RL_VM_STUB(LiTransformTranslate, RWord, TK, In<3>)},
    {"LiTransformUpdate", RL_VM_STUB(LiTransformUpdate, RWord, T)},
    {"LiTransformVector", RL_VM_STUB(LiTransformVector, RWord, Out<3>, In<3>, T)},
};

static_assert(std::size(kStubs) == 46);

} // namespace

// Registers the table unless there is no interpreter or it already knows
// "LiEntryTransforms"; a name outside the kit's allow-list gets the
// refusing stub whatever its row holds.
LtStatus RlTransformInterpreterBind()
{
    static const std::vector<RlVmTableRow> rows = RlVmAllowedTable(kStubs, std::size(kStubs));
    return RlVmRegisterTable(rows.data(), rows.size());
}

const RlVmTableRow *RlTransformInterpreterTable(size_t *count)
{
    *count = std::size(kStubs);
    return kStubs;
}
