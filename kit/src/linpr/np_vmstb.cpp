// The NPR module's names for the kit's interpreter, in the kit's stub
// convention (ss_vmstb.h).
//
// Interpreted code comes from plug-in archives and documents. The
// per-primitive settings take primitives by handle key and numbers, so
// they are callable, and the edge material goes by key as the shading
// module's materials do (the module lends it: the program never destroys
// it). Edges, edge lists and backgrounds the program makes are its own,
// by key, each destroyed with the program if it leaves it behind:
// - points come from the program's memory, copied into the kit's (an edge
//   made from vertices adopts a block the kit allocated, never the
//   program's), and homogeneous points by an array of addresses there;
// - an edge list's key owns its nodes, not its edges, so every list has one
//   key: appending consumes both keys and answers one for the joined list,
//   removing consumes the list's key and answers keys for the rest and the
//   removed node. A list never copies or destroys its edges (the edges'
//   keys do), so a deep copy and a destroy with the edges are refused;
// - lists are a kind of their own: another module's reference lists are
//   refused where an edge list is asked for.
// The two debug functions do nothing and answer no result.
#include "np_state.h"

#include "limemman.h"
#include "ss_vmstb.h"

#include <cstring>
#include <vector>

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

// An optional primitive: 0 for none.
struct PrimOrNone
{
    using type = _LtPrimitive *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        return a[i].value.n32 == 0 || Prim::Get(call, a, i, out);
    }
};

// Edges: the program's own, destroyed with it.
void FreeEdge(RlNPREdge *edge)
{
    LiNPREdgeDestroy(edge);
}
using Edge = K<RlNPREdge>;
using NewEdge = RKey<RlNPREdge, FreeEdge>;

// The kind tag of edge lists (the kit's reference nodes, which other
// modules' lists share as a type).
struct EdgeListTag
{};
const void *ListKind()
{
    return RlVmHandles::Kind<EdgeListTag>();
}
void FreeList(void *list)
{
    LiNPREdgeReferenceDestroy(static_cast<RlNPREdgeList *>(list), 0);
}

// An edge list by key, or 0 for the empty list where Optional; with Drop
// the key is forgotten after the call (the result names the list then).
template <bool Optional, bool Drop>
struct List
{
    using type = RlNPREdgeList *;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out = nullptr;
        const LtNat32 key = a[i].value.n32;
        if (key == 0)
            return Optional;
        if (key < kRlVmFirstKey || !call.handles)
            return false;
        out = static_cast<RlNPREdgeList *>(call.handles->Find(key, ListKind()));
        return out && (!Drop || call.handles->Owned(key, ListKind()));
    }
};

} // namespace

// A list whose key the call consumes is forgotten after it.
template <bool Optional>
struct rlvm::IsDrop<List<Optional, true>> : std::true_type
{};

namespace
{

using namespace rlvm;

// A new list (null gives 0).
struct NewList
{
    static constexpr bool needsHandles = true;
    static LtStatus Put(const RlVmCall &call, LtData *r, RlNPREdgeList *list)
    {
        r->type = 0;
        r->value.n32 = call.handles->Add(list, ListKind(), FreeList);
        if (list && r->value.n32 == 0)
            FreeList(list);
        return r->value.n32;
    }
};

// A word that must be 0: a list's copy and destroy leave the edges alone.
struct Zero
{
    using type = LtInt32;
    static bool Get(const RlVmCall &, const LtData *a, size_t i, type &out)
    {
        out = 0;
        return a[i].value.n32 == 0;
    }
};

// The program's slot for the key of a removed node, with the table that
// makes it.
struct RemovedSlot
{
    struct type
    {
        LtNat32 *slot;
        RlVmHandles *handles;
    };
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        out.handles = call.handles;
        return call.handles && Span<LtNat32>(call, Word(a[i]), 1, out.slot);
    }
};

// count homogeneous points by their addresses in the program's memory
// (0 for a point the edge leaves at the origin).
struct HPoints
{
    using type = std::vector<const LtHPoint *>;
    static bool Get(const RlVmCall &call, const LtData *a, size_t i, type &out)
    {
        const LtNat32 *words = nullptr;
        if (!A<const LtNat32, 1>::Get(call, a, i, words))
            return false;
        out.assign(a[1].value.n32, nullptr);
        for (size_t k = 0; k < out.size(); ++k) {
            LtHPoint *point = nullptr;
            if (!Span<LtHPoint>(call, words[k], 1, point, true))
                return false;
            out[k] = point;
        }
        return true;
    }
};

RlNPREdge *EdgeFromHPoints(const std::vector<const LtHPoint *> &points, LtNat32 count, LtPrimitive primitive,
                           LtInt32 kind)
{
    return LiNPREdgeCreateFromHPoints(points.data(), count, primitive, kind);
}

// The edge adopts a block of the kit's: the program's points are copied
// into one.
RlNPREdge *EdgeFromVerts(const LtPoint *points, LtNat32 count, LtPrimitive primitive, LtInt32 kind)
{
    if (count == 0 || count > 0x7FFFFFFFu / sizeof(LtPoint))
        return nullptr;
    auto *block = static_cast<LtPoint *>(LiAllocate(count * sizeof(LtPoint)));
    if (!block)
        return nullptr;
    std::memcpy(block, points, count * sizeof(LtPoint));
    return LiNPREdgeCreateFromVerts(block, count, primitive, kind);
}

// Appending a list to itself leaves it as it is.
RlNPREdgeList *AppendList(RlNPREdgeList *list, RlNPREdgeList *node)
{
    return list == node ? list : LiNPREdgeReferenceAppend(list, node);
}

RlNPREdgeList *RemoveNode(RlNPREdgeList *list, RemovedSlot::type removed)
{
    RlNPREdgeList *node = nullptr;
    RlNPREdgeList *rest = LiNPREdgeReferenceRemove(list, &node);
    *removed.slot = node ? removed.handles->Add(node, ListKind(), FreeList) : 0;
    if (node && *removed.slot == 0)
        FreeList(node);
    return rest;
}

LtNat32 DestroyList(RlNPREdgeList *list, LtInt32 destroyEdges)
{
    LiNPREdgeReferenceDestroy(list, destroyEdges);
    return 0;
}

// Backgrounds: the program's own, destroyed with it.
using Background = K<RlNPRBackground>;
using NewBackground = RKey<RlNPRBackground, LiNPRBackgroundDestroy>;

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
    {"LiNPRBackgroundCreate", RL_VM_STUB(LiNPRBackgroundCreate, NewBackground, K<_LtImage>, W<LtNat32>,
                                         W<LtNat32>, W<LtInt32>, P<const double, 3, true>)},
    {"LiNPRBackgroundDestroy", RL_VM_STUB(LiNPRBackgroundDestroy, RNone, KDrop<RlNPRBackground>)},
    {"LiNPRBackgroundSample",
     RL_VM_STUB(LiNPRBackgroundSample, RWord, Background, W<LtInt32>, W<LtInt32>, P<double, 3>)},
    {"LiNPREdgeCopy", RL_VM_STUB(LiNPREdgeCopy, NewEdge, Edge)},
    {"LiNPREdgeCreateFromHPoints",
     RL_VM_STUB(EdgeFromHPoints, NewEdge, HPoints, W<LtNat32>, PrimOrNone, W<LtInt32>)},
    {"LiNPREdgeCreateFromPoints",
     RL_VM_STUB(LiNPREdgeCreateFromPoints, NewEdge, A<const LtPoint, 1>, W<LtNat32>, PrimOrNone, W<LtInt32>)},
    {"LiNPREdgeCreateFromVerts",
     RL_VM_STUB(EdgeFromVerts, NewEdge, A<const LtPoint, 1>, W<LtNat32>, PrimOrNone, W<LtInt32>)},
    {"LiNPREdgeDebug", RL_VM_STUB(DebugWord, RNone, W<LtNat32>)},
    {"LiNPREdgeDestroy", RL_VM_STUB(LiNPREdgeDestroy, RWord, KDrop<RlNPREdge>)},
    {"LiNPREdgeReferenceAppend", RL_VM_STUB(AppendList, NewList, List<true, true>, List<false, true>)},
    {"LiNPREdgeReferenceCopy", RL_VM_STUB(LiNPREdgeReferenceCopy, NewList, List<true, false>, Zero)},
    {"LiNPREdgeReferenceCreate", RL_VM_STUB(LiNPREdgeReferenceCreate, NewList, Edge)},
    {"LiNPREdgeReferenceDebug", RL_VM_STUB(DebugWord, RNone, W<LtNat32>)},
    {"LiNPREdgeReferenceDestroy", RL_VM_STUB(DestroyList, RWord, List<true, true>, Zero)},
    {"LiNPREdgeReferenceRemove", RL_VM_STUB(RemoveNode, NewList, List<true, true>, RemovedSlot)},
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
